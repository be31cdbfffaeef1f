// The tunnel's screen as the terminal library draws it: its pixels and palette, with the font
// and the inks its title, number and credit line are printed in, so that a drawing with too
// few dots for the glyphs finds that text and writes it as characters. Every host and test
// that hands the terminal library a frame of the ad makes it here.
#pragma once

#include <cstdint>

#include "term/frame.h"
#include "tunnelad/font.h"

namespace tunnelad {

// The palette plan's inks: the title and number are printed in one, the credit line is fed
// into the strip in the other, its glyph columns two pixels apart from row 191. Nothing else
// draws in them.
inline constexpr term::ScreenText kScreenText{kFont8x8, 210, 240, 191, 2};

inline term::Frame TerminalFrame(const uint8_t* pixels, const uint8_t* palette) {
  return term::Frame{pixels, palette, &kScreenText};
}

}  // namespace tunnelad
