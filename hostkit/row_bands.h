// The rows of a picture that changed since the page's canvas last showed it, as the list of
// bands the page's presenter reads from a module's memory: their count, then each band's top
// and end row. Both ads' page hosts build one at every present, so that the canvas is given
// only what changed, and nothing when nothing did.
#pragma once

#include <cstdint>

namespace hostkit {

// Bands for a picture of kRows rows, added in order from the top.
template <int kRows>
class RowBands {
 public:
  void Clear() { list_[0] = 0; }

  // Row y changed. Rows with fewer unchanged rows than kJoinRows between them go as one band:
  // each band is a call of its own into the canvas.
  void Add(int y) {
    uint32_t& count = list_[0];
    if (count > 0 && static_cast<int>(list_[2 * count]) + kJoinRows > y) {
      list_[2 * count] = static_cast<uint32_t>(y + 1);
      return;
    }
    ++count;
    list_[2 * count - 1] = static_cast<uint32_t>(y);
    list_[2 * count] = static_cast<uint32_t>(y + 1);
  }

  const uint32_t* List() const { return list_; }

 private:
  static constexpr int kJoinRows = 8;
  uint32_t list_[1 + kRows] = {};
};

}  // namespace hostkit
