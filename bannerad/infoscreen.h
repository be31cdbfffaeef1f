// The information screen: the fixed page the banner ad paints once at start, rows 3 to 17 of
// hand-placed lines in white, light blue and dark grey built from the board's texts, and the
// empty bracketed window on row 18 in which the marquee then runs. It writes through
// TextConsole only.
//
// Each line keeps the centre it has with the built-in board: a line of another length starts
// at the built-in first column plus half the difference in length, the half rounded down (so
// a line one character longer starts one column to the left, one shorter in the same column).
#pragma once

#include <cstdint>

#include "bannerad/board.h"
#include "bannerad/content.h"

namespace bannerad {

// The marquee's window on row 18, between the brackets this screen paints.
constexpr uint8_t kWindowRow = 18;
constexpr uint8_t kWindowFirstColumn = 25;
constexpr uint8_t kWindowColumns = 27;

// Whether text can stand on the screen as the new-user password: exactly 7 capital letters
// A-Z. Anything else would shift the columns or could carry control bytes to a terminal.
constexpr bool IsShowablePassword(const char* text) {
  if (text == nullptr) return false;
  uint8_t n = 0;
  for (; text[n] != '\0'; ++n)
    if (n == kPasswordLength || text[n] < 'A' || text[n] > 'Z') return false;
  return n == kPasswordLength;
}

// Whether every line, placed by the rule above, stays within columns 1 to 79 (a line that
// reached column 80 would wrap the cursor and push every later row down). The part of
// CheckBannerBoard (board.h) that needs the layout; the board's texts must already keep
// their own rules.
BoardCheck CheckInfoScreenLines(const BannerBoard& board);

// The most characters the spelled-out number can have and still let row 17 fit.
uint8_t LongestSpelledNumber();

// Clears the screen and paints every line; the cursor ends right of the "]" on row 18. The
// board must pass CheckBannerBoard. Row 15 shows newUserPassword when IsShowablePassword holds
// for it and the mask otherwise (null included); both are read only during the call.
void PaintInfoScreen(const BannerBoard& board, const char* newUserPassword);

}  // namespace bannerad
