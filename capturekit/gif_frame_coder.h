// One frame of the GIF writer (gif_files.h) as the file stores it: the rectangle that changed
// since the frame before, its colour table and transparent index, and its pixels coded by the
// LZW coder (lzw_coder.h). The image depends on the two frames and the file's colour table
// alone, so frames can be coded in any order, each by a coder of its own, and give the bytes
// a single coder gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capturekit/indexed_picture.h"

namespace capturekit {

// A frame to code: its pixels and each index's colour as 0xRRGGBB, the same of the frame the
// file shows before it (none for the first), and how long it shows.
struct GifFrameInput {
  const uint8_t* pixels = nullptr;
  const uint32_t* rgbOf = nullptr;
  const uint8_t* previousPixels = nullptr;  // null for the file's first frame
  const uint32_t* previousRgbOf = nullptr;
  uint16_t delayHundredths = 0;
};

class GifFrameCoder {
 public:
  // Frames of width x height screen pixels, each scale of the file's.
  GifFrameCoder(int width, int height, ImageScale scale)
      : width_(width), height_(height), scale_(scale) {}

  // Appends the frame's image to out: its head and its codes. colours: the file's table.
  void Code(const GifFrameInput& frame, const std::vector<uint32_t>& colours,
            std::vector<uint8_t>& out);

 private:
  // The screen pixels [left, right) x [top, bottom) that one image of the file covers.
  struct Rectangle {
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  // How one frame's rectangle is coded: the table it uses (the file's, or its own when the
  // file's lacks a colour it draws), each palette entry's index there (-1 for none), the
  // transparent index (-1 for none), the highest index sent and the codes' minimum size.
  struct FrameCoding {
    bool ownTable = false;
    std::vector<uint32_t> table;  // the frame's own
    int fileIndex[kPaletteColours];
    int transparent = -1;
    int highest = 0;
    int minCodeSize = 2;
  };

  // The steps of Code, in order.
  Rectangle MarkChanged(const GifFrameInput& frame);
  void ChooseTable(const GifFrameInput& frame, const std::vector<uint32_t>& colours,
                   const Rectangle& rect, FrameCoding& coding) const;
  void ChooseTransparent(const uint8_t* pixels, const Rectangle& rect, bool first,
                         FrameCoding& coding) const;
  void ScaleRectangle(const uint8_t* pixels, const Rectangle& rect, const FrameCoding& coding);
  // Calls visit with the place in the screen of each pixel of rect, row by row.
  template <typename Visit>
  void EachPixel(const Rectangle& rect, Visit&& visit) const;

  int width_;
  int height_;
  ImageScale scale_;
  std::vector<uint8_t> changed_;    // 1 where this frame's pixel differs from the one before
  std::vector<uint8_t> indices_;    // this frame's rectangle, scaled, as file indices
  std::vector<uint8_t> keepable_;   // 1 where that pixel did not change and may go transparent
  std::vector<uint32_t> lzwTable_;  // the LZW coder's code table, kept from frame to frame
};

}  // namespace capturekit
