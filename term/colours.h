// Colours as a terminal is sent them: the nearest of the 16 text colours or of xterm's 256 to
// a 24-bit colour, and the SGR parameters that set a colour at each depth. The drawings match
// their dots' colours here, and the diffing writer writes its pens with it.
#pragma once

#include <cstdint>
#include <string>

#include "term/cell.h"

namespace term {

inline int Red(uint32_t c) { return static_cast<int>(c >> 16); }
inline int Green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }
inline uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}
// Brightness as the eye weighs the channels.
inline int Luma(uint32_t c) { return 299 * Red(c) + 587 * Green(c) + 114 * Blue(c); }

// xterm's 256-colour number of black.
constexpr uint8_t kXtermBlack = 16;

// The 16 text colours' number nearest to a lit colour (squared distance in RGB), black never:
// a dim dot shows dim, but it shows.
uint8_t NearestTextColour(uint32_t colour);
// The xterm 256-colour number nearest to colour (cube and grey ramp), black never for a lit
// colour; black itself is 16.
uint8_t NearestXtermColour(uint32_t colour);

// ANSI numbers its eight colours red first where the PC has blue first.
constexpr int AnsiColour(int pcColour) {
  constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pcColour & 7];
}

// Appends the SGR parameters that make rgb the foreground or the background at the depth
// colours: 30-37/90-97 (40-47/100-107) for the 16, 38;5;N (48;5;N) and 38;2;R;G;B
// (48;2;R;G;B). With blackIsDefault a black background is the terminal's own default (49).
void AppendColourParameters(uint32_t rgb, bool background, Colours colours, bool blackIsDefault,
                            std::string& out);

}  // namespace term
