// A board's texts as the tunnel ad shows them: the title and the dial-in number in the middle of
// the screen, the dot letters' messages and the credit line. A TunnelBoard is plain data, pointers
// and lengths, so the built-in board (content.h) and one read from a board file look the same to
// the ad. CheckTunnelBoard is the one place that says whether a board fits the screen's layout.
#pragma once

#include <cstdint>

namespace tunnelad {

// Characters of the display's font (code page 437); no NUL at the end is needed.
struct Text {
  const char* chars;
  int16_t length;
};

// The limits of a board. The DOS program keeps its code, font, state, the board's texts and its
// stack in one 64 KiB segment. Code, font and state come to about 20 KiB; the largest board, 99
// messages of 40 characters and a 4 KiB credit line, adds about 8 KiB, and a board file's
// buffer as much again, which leaves the stack room to spare.
constexpr int16_t kMaxPlacedTextLength = 31;    // characters of title and number, from column 10
constexpr int16_t kPlacedTextColumn = 10;       // where the title and number start, unless moved
constexpr int16_t kScreenColumns = 40;          // character cells of a row
constexpr int16_t kMaxBoardMessages = 99;       // a board file's list ends with one more, "-"
constexpr int16_t kMaxMessageLength = 40;       // characters: the scratch row's 40 cells
constexpr int16_t kDrawnMessageLength = 13;     // the letters drawn; the rest must be blanks
constexpr int16_t kMaxScrollTextLength = 4096;  // characters
constexpr uint8_t kFirstPrintable = 32;         // codes below it are control characters

struct TunnelBoard {
  Text title;            // row 10 from titleColumn, up to the last column (40)
  Text number;           // row 16 from numberColumn, up to the last column
  const Text* messages;  // the dot letters' messages in order, each 1..40 characters, of
                         // which only the first 13 may be other than blanks
  int16_t messageCount;  // 1..99
  Text scrollText;       // the credit line, 1..4096 characters
  // 1-based columns, 1..40. The built-in boards keep column 10; a title made from a board's
  // name is centred on its row.
  int16_t titleColumn = kPlacedTextColumn;
  int16_t numberColumn = kPlacedTextColumn;
};

// The text placed on a row of kScreenColumns so that its middle is the row's middle: the
// column it starts at, rounded to the right for an odd length (the font's glyphs leave their
// right-hand column blank, so their ink sits half a pixel left of their cell's middle).
constexpr int16_t CentredColumn(int16_t length) {
  return static_cast<int16_t>(1 + (kScreenColumns + 1 - length) / 2);
}

enum class BoardField : uint8_t { kNone, kTitle, kNumber, kMessages, kScrollText };

enum class BoardRule : uint8_t {
  kFine,
  kTooShort,          // fewer characters, or messages, than limit
  kTooLong,           // more characters, or messages, than limit
  kOffTheRow,         // a column outside the row, 1..limit
  kEndMark,           // a message that is the lone "-" that ends a board file's list
  kControlCharacter,  // a code below limit (32)
  kPastTheLetters,    // a message with other than blanks after its first limit (13) characters
};

// The first fault of a board: which text, which rule and which limit. field is kNone for a
// board the ad can show.
struct BoardProblem {
  BoardField field = BoardField::kNone;
  BoardRule rule = BoardRule::kFine;
  int16_t message = 0;  // 1-based, when one message is at fault; 0 otherwise
  int16_t limit = 0;

  bool operator==(const BoardProblem&) const = default;
};

// Checks the title, the number, the list and each message in order, then the credit line, and
// tells the first fault. A host refuses a board with a fault before anything is shown.
BoardProblem CheckTunnelBoard(const TunnelBoard& board);

// The ad's own look at a board its host has checked: a debug build stops at once on a fault,
// a release build (and every DOS build) trusts the host and costs nothing.
inline void ExpectCheckedBoard([[maybe_unused]] const TunnelBoard& board) {
#ifndef NDEBUG
  if (CheckTunnelBoard(board) != BoardProblem{}) __builtin_trap();
#endif
}

}  // namespace tunnelad
