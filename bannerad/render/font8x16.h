// The 8 x 16 character font of the VGA's 80 x 25 text mode: all 256 codes of code page 437.
// Row r of glyph c is kFont8x16[c][r]; the most significant bit is the leftmost pixel. The cell
// renderer (text_render.h) draws text screens with it.
#pragma once

#include <cstdint>

namespace bannerad {

extern const uint8_t kFont8x16[256][16];

}  // namespace bannerad
