// The frame as every picture back end takes it: the screen's palette indices and its palette
// widened once from the DAC's 6 bits a channel to 8, so that a back end maps 256 colours, never
// a pixel's own, and every back end widens them the same way (vga::Dac6To8).
#pragma once

#include <cstdint>

namespace hostkit {

constexpr int kPaletteColours = 256;
constexpr int kPaletteBytes = 3 * kPaletteColours;

struct ScreenFrame {
  const uint8_t* pixels = nullptr;  // width x height palette indices, row by row from the top
  int width = 0;
  int height = 0;
  uint8_t palette[kPaletteBytes] = {};  // red, green and blue of each colour, 8 bits a channel
};

// The screen of width x height pixels through dacPalette, kPaletteColours entries of red,
// green and blue as 6-bit DAC values. The frame points into pixels, which must outlive it.
ScreenFrame WidenFrame(const uint8_t* pixels, int width, int height, const uint8_t* dacPalette);

}  // namespace hostkit
