// The two forms of a board's dial-in number.
#include "bannerad/board.h"

namespace bannerad {

uint8_t MarqueeNumber(const BannerBoard& board, char* out) {
  const BoardText& number = board.dialInNumber;
  for (uint8_t i = 0; i < number.length; ++i) {
    const char c = number.text[i];
    out[i] = c == '0' && board.zeroAsLetterO ? 'O' : c;
  }
  return number.length;
}

uint8_t SpellNumber(const BannerBoard& board, char* out) {
  constexpr const char* kWords[10] = {"zero", "one", "two",   "three", "four",
                                      "five", "six", "seven", "eight", "nine"};
  const BoardText& number = board.dialInNumber;
  uint8_t n = 0;
  uint8_t groups = 0;
  bool inGroup = false;
  for (uint8_t i = 0; i < number.length; ++i) {
    const char c = number.text[i];
    if (c == kNumberPlus) {
      out[n++] = c;
    } else if (c == kNumberGroupJoin) {
      out[n++] = ++groups % 2 == 1 ? '/' : '\\';
      inGroup = false;
    } else {
      if (inGroup) out[n++] = '.';
      inGroup = true;
      const char* word = c == '0' && board.zeroAsLetterO ? "o" : kWords[c - '0'];
      for (; *word != '\0'; ++word) out[n++] = *word;
    }
  }
  return n;
}

}  // namespace bannerad
