// The tunnel ad's frame as the drawings take it: its 320 x 200 palette indices, its DAC
// palette, and what the frame's owner says of the text printed on it. The library draws it
// without knowing the ad: whatever it needs of the ad's screen comes in here.
#pragma once

#include <cstdint>

namespace term {

constexpr int kFrameWidth = 320;   // pixels
constexpr int kFrameHeight = 200;  // pixels

// The text a frame's owner prints on it, for the drawings to find (screen_text.h): the 8 x 8
// font (256 glyphs of 8 rows, the most significant bit leftmost), the ink of the title and
// number printed on the character grid, and the ink of the credit line whose glyph columns
// run creditStep pixels apart along the strip from row stripTop.
struct ScreenText {
  const uint8_t (*font)[8] = nullptr;
  uint8_t titleInk = 0;
  uint8_t creditInk = 0;
  int stripTop = 0;
  int creditStep = 1;
};

// A frame of the ad: 320 * 200 palette indices row by row, and 256 * 3 DAC values 0..63, and
// the text printed on it; a frame without text has none found.
struct Frame {
  const uint8_t* pixels;
  const uint8_t* palette;
  const ScreenText* text = nullptr;
};

}  // namespace term
