// The blocks of a GIF89a file as bytes, appended to a buffer: the file's head (the logical
// screen with its colour table, and for an animation the extension that loops it for ever)
// and each image's head (its delay and transparent index, its place and size, its own colour
// table). A colour is 0xRRGGBB; a table is padded with black to the power of two the format
// counts its entries in.
#pragma once

#include <cstdint>
#include <vector>

namespace capturekit {

// width x height file pixels, colours the file's table.
void AppendGifHead(int width, int height, const std::vector<uint32_t>& colours, bool loops,
                   std::vector<uint8_t>& out);

// One image, which leaves the screen as it shows it when the next begins.
struct GifImageHead {
  int left = 0, top = 0, width = 0, height = 0;  // in file pixels
  uint16_t delayHundredths = 0;
  int transparent = -1;                          // -1 for none
  const std::vector<uint32_t>* table = nullptr;  // the image's own; null for the file's
  int indices = 0;  // the image's own table has entries for at least indices 0 .. indices - 1
};
void AppendGifImageHead(const GifImageHead& head, std::vector<uint8_t>& out);

}  // namespace capturekit
