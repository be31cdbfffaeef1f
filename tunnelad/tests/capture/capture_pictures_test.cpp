// tunnelad-capture's PNG and GIF files decoded back to pixels: the raw frame at every scale, and
// a GIF frame for every pass at the VGA's pace.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tunnelad/tests/capture/capture_cli_fixture.h"

namespace tunnelad {

namespace {

namespace fs = std::filesystem;

// Decodes a palette PNG; false unless it is 8-bit palette data.
bool DecodePng(const fs::path& path, RgbImage& image, Bytes& indices) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
        png_get_bit_depth(png, info) == 8 && png_get_PLTE(png, info, &colours, &count)) {
      image.width = static_cast<int>(png_get_image_width(png, info));
      image.height = static_cast<int>(png_get_image_height(png, info));
      png_bytepp rows = png_get_rows(png, info);
      ok = true;
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          uint8_t index = rows[y][x];
          indices.push_back(index);
          if (index >= count) ok = false;
          const png_color& colour = colours[index < count ? index : 0];
          image.rgb.insert(image.rgb.end(), {colour.red, colour.green, colour.blue});
        }
      }
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

TEST_F(CaptureCli, PngShowsTheRawFrameAtEveryScale) {
  struct Case {
    const char* scale;
    int w, h;
  } cases[] = {{"1x1", 1, 1}, {"5x6", 5, 6}, {"2x1", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    std::string png = In("out.png");
    Bytes raw = Raw({"--passes", "150", "--png", png, "--scale", c.scale});
    ASSERT_EQ(raw.size(), kRawSize);
    RgbImage image;
    Bytes indices;
    ASSERT_TRUE(DecodePng(png, image, indices));
    EXPECT_EQ(image, RawToRgb(raw, c.w, c.h));
    // The indices themselves survive too, so the file can be recoloured like the screen.
    bool sameIndices = true;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        sameIndices &= indices[y * image.width + x] == raw[(y / c.h) * kScreenWidth + x / c.w];
    EXPECT_TRUE(sameIndices);
  }
}

TEST_F(CaptureCli, GifHasAFramePerPassInRealTime) {
  constexpr int kPasses = 30;
  std::string gif = In("run.gif");
  Bytes last = Raw({"--passes", std::to_string(kPasses), "--gif", gif, "--keys", "12:Up"});
  GifMovie movie = DecodeGif(gif);
  ASSERT_TRUE(movie.ok);
  ASSERT_EQ(movie.frames.size(), size_t{kPasses});
  // Three retraces at 70 Hz a pass: frames of 4 and 5 hundredths that never drift from
  // the run's length by a hundredth.
  int total = 0;
  for (int i = 0; i < kPasses; ++i) {
    EXPECT_TRUE(movie.delays[i] == 4 || movie.delays[i] == 5) << "frame " << i;
    total += movie.delays[i];
    EXPECT_EQ(total, (i + 1) * 300 / 70) << "frame " << i;
  }
  EXPECT_EQ(movie.frames.back(), RawToRgb(last));
  // Every frame is the screen of its pass, pixel for pixel.
  for (int pass = 1; pass < kPasses; ++pass) {
    std::vector<std::string> args = {"--passes", std::to_string(pass)};
    if (pass >= 12) args.insert(args.end(), {"--keys", "12:Up"});
    EXPECT_TRUE(movie.frames[pass - 1] == RawToRgb(Raw(args))) << "frame " << pass - 1;
  }
}

TEST_F(CaptureCli, GifKeepsTheScaleAndShowsTheStartWhenNoPassRuns) {
  std::string gif = In("run.gif");
  Bytes raw = Raw({"--passes", "3", "--gif", gif, "--scale", "5x6"});
  GifMovie movie = DecodeGif(gif);
  ASSERT_TRUE(movie.ok);
  ASSERT_EQ(movie.frames.size(), 3u);
  EXPECT_EQ(movie.frames.back(), RawToRgb(raw, 5, 6));
  EXPECT_TRUE(movie.frames[1] == RawToRgb(Raw({"--passes", "2"}), 5, 6));

  raw = Raw({"--passes", "0", "--gif", gif});
  movie = DecodeGif(gif);
  ASSERT_TRUE(movie.ok);
  ASSERT_EQ(movie.frames.size(), 1u);
  EXPECT_EQ(movie.frames[0], RawToRgb(raw));
}

}  // namespace

}  // namespace tunnelad
