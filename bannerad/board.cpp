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
      const BoardText word =
          c == '0' && board.zeroAsLetterO ? BoardText("o", 1) : board.digitWords[c - '0'];
      for (uint8_t w = 0; w < word.length; ++w) out[n++] = word.text[w];
    }
  }
  return n;
}

}  // namespace bannerad
