// The GIF's LZW coding of one image, as every decoder reads it: codes of minCodeSize + 1 bits
// growing to 12, a clear code first, packed least significant bit first in sub-blocks of up
// to 255 bytes. A full table is kept in use (decoders then add no entries) while it codes the
// pixels ahead as well as a cleared one would: from the moment it fills, the next stretch of
// pixels, a row of the screen, is coded both ways, and the coder goes on with the better.
//
// Where a pixel may also be sent as the transparent index, each code is the longest string of
// the table that the pixels ahead can be sent as, either symbol at each such pixel; the search
// follows one symbol first and comes back for the other where both go on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace capturekit {

// One image's symbols, the file indices row by row: count of them; where keepable[i] is set,
// transparent may stand for symbols[i]. rowPixels: the symbols of one screen row, all its
// copies at the file's scale.
struct LzwSymbols {
  const uint8_t* symbols = nullptr;
  const uint8_t* keepable = nullptr;
  size_t count = 0;
  int transparent = -1;
  size_t rowPixels = 0;
};

// Appends the image's data as the GIF stores it: the minimum code size, the codes in
// sub-blocks, and the empty sub-block that ends them. table: room for the code table, kept by
// the caller from image to image.
void AppendLzwImage(int minCodeSize, const LzwSymbols& image, std::vector<uint32_t>& table,
                    std::vector<uint8_t>& out);

}  // namespace capturekit
