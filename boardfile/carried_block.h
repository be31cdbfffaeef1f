// The board block a program carries at the end of its own file, as the Windows programs do, so
// that the board tool fills a built program with a board as it fills the DOS ones: found by its
// marker, checked, and kept for the rest of the run. A build for another system carries none.
#pragma once

#include <cstdint>

namespace boardfile {

// The payload of the block of kind that ends this program's file, and its length: null when the
// file ends with none; damaged is set as well when it ends with one that does not hold (cut
// short, changed, or of the other ad).
const uint8_t* CarriedPayload(char kind, uint16_t& length, bool& damaged);

}  // namespace boardfile
