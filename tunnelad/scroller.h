// The credit scroller: a line of text runs right to left along the 9-pixel strip at the bottom.
// No font is stored: the current character is printed in invisible ink into the scratch cell at
// the top left, and every frame one of its columns is read back into the strip's right end
// after the whole strip has moved two pixels left as a block.
#pragma once

#include <cstdint>

#include "tunnelad/board.h"
#include "tunnelad/display.h"

namespace tunnelad {

struct Scroller {
  Text scrollText = {};    // the board's credit line
  int16_t scrollPos = 0;   // 1-based; the character last printed into the scratch cell
  uint8_t feedColumn = 0;  // the scratch cell's column fed in this frame, 0..7
  PixelBlock band;         // the strip's moving part, refilled every frame
};

// Takes the board's credit line and sets scrollPos to 1; the board outlives the run.
void BuildScrollText(Scroller& scroller, const TunnelBoard& board);
// Shifts the strip and feeds one glyph column. The frame loop waits for the retrace after it.
void StepScroller(Scroller& scroller);
// Prints the character at scrollPos into the scratch cell (nothing when past the end); the
// message loader calls it to put back the cell it has printed over.
void ReprintScrollCell(const Scroller& scroller);

}  // namespace tunnelad
