// Pictures in tests: any PNG read as 8-bit red, green and blue, row by row from the top left.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bannerad {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  bool operator==(const RgbPicture&) const = default;
};

// Empty (0 x 0) when the file is not a PNG that libpng can read.
inline RgbPicture ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RgbPicture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
  } else {
    picture.rgb.clear();
  }
  return picture;
}

}  // namespace bannerad
