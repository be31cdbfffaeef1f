// The tunnel ad's frame as a sixel picture, exactly: each screen pixel a block of one size, one
// colour register for each palette entry the picture uses (and only those), given from the
// DAC's 6-bit values as the percentages that read back to the same values.
//
// Written here rather than through libsixel: its encoder takes whole pictures and defines a
// register for every colour of its palette, where a frame is sent as the pixels that changed
// in the rows that changed, with the few registers they use.
#pragma once

#include <cstdint>
#include <string>

#include "term/frame.h"

namespace term {

// A DAC value 0..63 as a sixel colour percentage: the nearest, which a decoder's
// percent-to-8-bit step and the 8-to-6-bit rounding take back to the same value.
constexpr int DacPercent(int dac) { return (dac * 200 + 63) / 126; }

// Appends a sixel picture of the frame, each pixel scaleX x scaleY, of the picture's pixel
// rows top .. top + height - 1 (rows of the scaled picture), the terminal's cursor standing
// where its top left is to go. With shown (the 320 x 200 pixels the terminal shows) only the
// pixels that differ from it are drawn, and the others are left as they are; when none
// differs on the screen (a pixel gone to another palette entry of the same colour) nothing is
// appended and the answer is false.
bool AppendSixel(const Frame& frame, int scaleX, int scaleY, int top, int height,
                 const uint8_t* shown, std::string& out);

}  // namespace term
