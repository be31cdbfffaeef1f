// Finds the text of the ad's screen in a frame, as the frame's ScreenText describes it: the
// title and number, printed in their ink into character cells of the 8 x 8 font, and the
// credit line, whose glyph columns run along the bottom strip a few pixels apart. Text found
// is drawn as characters where the terminal has too few dots for the glyphs to read.
#pragma once

#include <cstdint>

#include "term/frame.h"

namespace term {

// A glyph found: its code page 437 code, its ink and the pixels it covers.
struct ScreenGlyph {
  uint8_t code = 0;
  uint8_t ink = 0;
  int x = 0, y = 0, width = 8, height = 8;
};

constexpr int kMaxScreenGlyphs = 40 * 25 + 20;

// The glyphs of frame that exactly match the font in the title's ink on the character grid,
// or in the credit ink along the strip; blanks are not reported. Returns how many.
int FindScreenText(const Frame& frame, ScreenGlyph* glyphs);

}  // namespace term
