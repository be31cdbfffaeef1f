// BannerBoard: the board's own texts that both screens show (its name, number, software,
// speeds, files, what it supports, groups, networks and rules), as one plain value handed to the ad
// at start. The built-in board (content.h) is the default; a board file's parser can fill one
// straight from its buffer, since every text is a pointer and a length and nothing is copied or
// allocated; besides its texts it holds one flag, how the number shows its zeros.
// CheckBannerBoard (board_check.h) is the one place that says whether a board's texts fit the
// screens.
#pragma once

#include <cstdint>

namespace bannerad {

// A text of a board: length characters from text, not NUL-terminated.
struct BoardText {
  const char* text = "";
  uint8_t length = 0;

  constexpr BoardText() = default;
  constexpr BoardText(const char* t, uint8_t n) : text(t), length(n) {}
  // A NUL-terminated text; one longer than 255 characters is cut there, which no line fits.
  constexpr BoardText(const char* t) : text(t) {
    while (length < 0xFF && t[length] != '\0') ++length;
  }
};

constexpr uint8_t kGroupCount = 7;
constexpr uint8_t kRuleLineCount = 2;
constexpr uint8_t kSupportCount = 3;

struct BannerBoard {
  BoardText name;                       // row 3 and the marquee
  BoardText dialInNumber;               // the marquee and row 17: see below
  BoardText software;                   // the board software's name and version, row 4
  BoardText speeds;                     // row 4 after the software: the modem speeds
  BoardText files;                      // row 4's last item: what the file areas hold
  BoardText support[kSupportCount];     // row 5's items
  BoardText groupNames[kGroupCount];    // rows 7 to 12
  BoardText groupTags[kGroupCount];     // in brackets after groups 1, 2, 3, 6, 7; 4 and 5 have none
  BoardText groupRoles[kGroupCount];    // what the board is to each group, after name and tag
  BoardText firstNetworkName;           // row 12's network after group 7; empty: group 1's name
  BoardText networkName;                // the last network on row 12
  BoardText ruleLines[kRuleLineCount];  // rows 13 and 14
  // Whether a zero of the number shows as the letter O ("O" in the marquee, "o" in words) or
  // as itself ("0", "zero").
  bool zeroAsLetterO = true;
  // The fixed texts a caller reads, in the board's own language: the marquee's call before
  // the name and the words between the name and the number, row 15's words before the
  // password, and row 17's words for the digits 0 to 9.
  BoardText callText = "Call ";
  BoardText atText = " right now at ";
  BoardText passwordText = "New User Password ";
  BoardText digitWords[10] = {"zero", "one", "two",   "three", "four",
                              "five", "six", "seven", "eight", "nine"};
};

// The colour rule of a line picks out its first, second, second-last and last characters, so a
// line that is one text alone (the name, a rule line) needs at least three.
constexpr uint8_t kMinLineTextLength = 3;
// The marquee's ring is fixed storage sized for this.
constexpr uint8_t kMaxBoardNameLength = 40;
// The dial-in number: an optional leading '+', then 7 to 15 digits 0-9 in groups joined by
// single kNumberGroupJoin, as the board writes it: "313.555.0137", "+44.20.7946.0958".
constexpr uint8_t kMinDialInDigits = 7;
constexpr uint8_t kMaxDialInDigits = 15;
constexpr char kNumberGroupJoin = '.';
constexpr char kNumberPlus = '+';
// The number's longest text, which is also its longest form in the marquee: the '+', 15
// digits and 14 joins.
constexpr uint8_t kMaxDialInNumberLength = 1 + kMaxDialInDigits + kMaxDialInDigits - 1;
// The fixed texts' limits, and the number spelled out: the '+', at most 15 words of the
// longest kind and 14 joins.
constexpr uint8_t kMaxCallTextLength = 20;      // the marquee's call, before the name
constexpr uint8_t kMaxAtTextLength = 20;        // between the name and the number
constexpr uint8_t kMaxPasswordTextLength = 40;  // row 15 before the password
constexpr uint8_t kMaxDigitWordLength = 8;      // a digit spelled out on row 17
constexpr uint8_t kMaxSpelledNumberLength =
    1 + kMaxDialInDigits * kMaxDigitWordLength + kMaxDialInDigits - 1;

enum class BoardField : uint8_t {
  kName,
  kDialInNumber,
  kSoftware,
  kGroupName,
  kGroupTag,
  kNetworkName,
  kRuleLine,
  kSpeeds,
  kFiles,
  kSupport,
  kGroupRole,
  kFirstNetworkName,
  kCallText,
  kAtText,
  kPasswordText,
  kDigitWord,
};

enum class BoardProblem : uint8_t {
  kNone,
  // Outside the text's length limits: the name 3..40, the number 7..15 digits, a rule line at
  // least 3, the tags of groups 4 and 5 empty, every other text at least 1 character.
  kLength,
  kNotADigit,         // the number is not digit groups joined by '.', after an optional '+'
  kControlCharacter,  // a code below 20h, or 7Fh: it would move the cursor or reach a terminal
  kBlankAtEnd,        // a blank first or last character, which the colour rule would miss
  kPastTheLine,       // the text's line, placed about its centre, leaves columns 1 to 79
};

// The first problem found, with the text that has it (index: which group or rule line). For
// kPastTheLine the text is the one on that row that grew most over the built-in board's, and
// row is the row of the line.
struct BoardCheck {
  BoardProblem problem = BoardProblem::kNone;
  BoardField field = BoardField::kName;
  uint8_t index = 0;
  uint8_t row = 0;
};

// The number for the marquee: its text, every zero as the letter O when the board says so.
// Writes at most kMaxDialInNumberLength characters and returns how many. The board's number
// must pass CheckBannerBoard.
uint8_t MarqueeNumber(const BannerBoard& board, char* out);
// The number in lower-case words, "." inside a group, the groups joined by "/" and "\" in
// turn ("/" after the first, "\" after the second, "/" after the third, ...), a leading '+'
// as it is; zero is the single letter "o", or "zero" when the board keeps zeros as digits.
// Writes at most kMaxSpelledNumberLength characters and returns how many.
uint8_t SpellNumber(const BannerBoard& board, char* out);

}  // namespace bannerad
