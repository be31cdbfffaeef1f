// What every picture file of a 256-colour screen is made from: palette indices row by row
// with a palette of 256 red, green, blue colours, and the scale at which the file shows them.
#pragma once

#include <cstdint>

namespace capturekit {

// How many pixels of the file one screen pixel becomes. The screen was shown 4:3, so its
// pixels were 1.2 times as tall as wide: 5 x 6 is the smallest scale that keeps them whole.
struct ImageScale {
  int width = 1;
  int height = 1;
};
constexpr int kMaxScale = 10;

constexpr int kPaletteColours = 256;
constexpr int kPaletteBytes = 3 * kPaletteColours;

// A picture of width x height palette indices, row by row from the top left, and its palette:
// red, green and blue of each colour, 8 bits a channel for PNG and GIF.
struct IndexedPicture {
  const uint8_t* pixels = nullptr;
  const uint8_t* palette = nullptr;
  int width = 0;
  int height = 0;
};

}  // namespace capturekit
