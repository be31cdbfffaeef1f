// A 256-colour screen as the 4:2:0 planes a video encoder takes: every screen pixel a whole
// block of the file's pixels, luma pixel by pixel and chroma the rounded mean of each 2 x 2.
// The work is done once a screen row, through column tables made once a size, and the file's
// rows that show the same screen rows are copied down instead of converted again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capturekit/indexed_picture.h"

namespace capturekit {

// Where a converted frame goes: the luma plane and the two chroma planes, each with the bytes
// from one row to the next (FFmpeg's frames pad their rows).
struct Yuv420Planes {
  uint8_t* plane[3] = {};
  ptrdiff_t stride[3] = {};
};

class Yuv420Converter {
 public:
  // Frames of width x height palette indices, at scale; the file's size must be even both
  // ways.
  Yuv420Converter(int width, int height, ImageScale scale);

  // Writes one frame: pixels row by row, a palette of 256 8-bit red, green, blue.
  void Convert(const uint8_t* pixels, const uint8_t* palette, const Yuv420Planes& out);

 private:
  // The screen row's chroma summed over each pair of file columns a chroma sample covers.
  void SumChromaPairs(const uint8_t* row, uint16_t* cb, uint16_t* cr) const;

  int width_, height_;
  ImageScale scale_;
  int fileWidth_, fileHeight_;
  // The screen columns of the left and right file column of each chroma sample.
  std::vector<uint16_t> left_, right_;
  // This frame's colours as luma and chroma.
  uint8_t luma_[kPaletteColours] = {};
  uint8_t cb_[kPaletteColours] = {};
  uint8_t cr_[kPaletteColours] = {};
  // The pair sums of the two screen rows a chroma row covers (top, bottom).
  std::vector<uint16_t> sums_[2][2];
};

}  // namespace capturekit
