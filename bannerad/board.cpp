// The two forms of a board's dial-in number.
#include "bannerad/board.h"

namespace bannerad {

void MarqueeNumber(const BannerBoard& board, char* out) {
  uint8_t digit = 0;
  for (uint8_t group = 0; group < 3; ++group) {
    if (group > 0) *out++ = '.';
    for (uint8_t i = 0; i < kDigitGroups[group]; ++i, ++digit) {
      const char d = board.dialInDigits.text[digit];
      *out++ = d == '0' ? 'O' : d;
    }
  }
}

uint8_t SpellNumber(const BannerBoard& board, char* out) {
  constexpr const char* kWords[10] = {"o",    "one", "two",   "three", "four",
                                      "five", "six", "seven", "eight", "nine"};
  constexpr char kGroupJoins[3] = {0, '/', '\\'};
  uint8_t n = 0;
  uint8_t digit = 0;
  for (uint8_t group = 0; group < 3; ++group) {
    if (group > 0) out[n++] = kGroupJoins[group];
    for (uint8_t i = 0; i < kDigitGroups[group]; ++i, ++digit) {
      if (i > 0) out[n++] = '.';
      for (const char* w = kWords[board.dialInDigits.text[digit] - '0']; *w != '\0'; ++w)
        out[n++] = *w;
    }
  }
  return n;
}

}  // namespace bannerad
