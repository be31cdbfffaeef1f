// The raw frame and the PNG (frame_files.h), the PNG through libpng.
#include "capturekit/frame_files.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace capturekit {
namespace {

// One row widened to scaleWidth file pixels a picture pixel.
void WidenRow(const uint8_t* row, int width, int scaleWidth, uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    std::memset(out, row[x], static_cast<size_t>(scaleWidth));
    out += scaleWidth;
  }
}

void PngError(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
void PngWarning(png_structp, png_const_charp) {}

}  // namespace

bool WriteRawFrame(std::FILE* out, const IndexedPicture& picture) {
  const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  return std::fwrite(picture.pixels, 1, pixels, out) == pixels &&
         std::fwrite(picture.palette, 1, kPaletteBytes, out) == static_cast<size_t>(kPaletteBytes);
}

bool WritePngFrame(std::FILE* out, const IndexedPicture& picture, ImageScale scale) {
  // Everything that lives across the setjmp is set up before it and not changed after, so a
  // libpng error can jump back here safely.
  std::vector<uint8_t> row(static_cast<size_t>(picture.width * scale.width));
  png_color colours[kPaletteColours];
  for (int i = 0; i < kPaletteColours; ++i) {
    const uint8_t* colour = picture.palette + 3 * i;
    colours[i] = png_color{colour[0], colour[1], colour[2]};
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width * scale.width),
               static_cast<png_uint_32>(picture.height * scale.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, kPaletteColours);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    WidenRow(picture.pixels + y * picture.width, picture.width, scale.width, row.data());
    for (int repeat = 0; repeat < scale.height; ++repeat) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::ferror(out) == 0;
}

}  // namespace capturekit
