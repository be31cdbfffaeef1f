// The 8 x 8 character font of the graphics screen: all 256 codes of code page 437.
// Row r of glyph c is kFont8x8[c][r]; the most significant bit is the leftmost pixel.
#pragma once

#include <cstdint>

namespace tunnelad {

extern const uint8_t kFont8x8[256][8];

}  // namespace tunnelad
