// The rows of the information screen as data: each line a list of pieces, fixed texts and the
// board's, with the row it stands on, the columns it takes with the built-in board and the
// colour rule it follows. The painting and the check of the lines' fit (infoscreen.cpp) read
// it.
#pragma once

#include <cstdint>

#include "bannerad/console.h"

namespace bannerad::infoscreen_lines {

constexpr uint8_t kLineColumns = 80;
// A write into column 80 would wrap the cursor to the next row before the line's NewLine.
constexpr uint8_t kLastLineColumn = kLineColumns - 1;
constexpr char kSeparator = '\xFE';  // the small filled square of code page 437
constexpr const char* kSep = "\xFE";
constexpr uint8_t kAutoColour = 0xFF;  // the piece takes FadeStyle's colours
constexpr uint8_t kMaxPieces = 12;

// Where a piece's text comes from.
enum class Source : uint8_t {
  kEnd,  // no more pieces on the line
  kFixed,
  kName,
  kSoftware,
  kSpeeds,
  kFiles,
  kSupport,
  kGroupName,
  kGroupTag,
  kGroupRole,
  kFirstNetworkName,
  kNetworkName,
  kRuleLine,
  kPassword,
  kPasswordText,
  kSpelledNumber,
};

struct Piece {
  Source source = Source::kEnd;
  uint8_t index = 0;           // which group or rule line
  const char* text = nullptr;  // of a fixed piece
  uint8_t colour = kAutoColour;
};

constexpr Piece Fixed(const char* text) { return {Source::kFixed, 0, text, kAutoColour}; }
constexpr Piece From(Source source, uint8_t index = 0, uint8_t colour = kAutoColour) {
  return {source, index, nullptr, colour};
}
constexpr Piece Name() { return From(Source::kName); }
constexpr Piece Software() { return From(Source::kSoftware); }
constexpr Piece Speeds() { return From(Source::kSpeeds); }
constexpr Piece Files() { return From(Source::kFiles); }
constexpr Piece Support(uint8_t item) { return From(Source::kSupport, item); }
constexpr Piece Group(uint8_t group, uint8_t colour = kAutoColour) {
  return From(Source::kGroupName, group, colour);
}
constexpr Piece Tag(uint8_t group) { return From(Source::kGroupTag, group); }
constexpr Piece Role(uint8_t group) { return From(Source::kGroupRole, group); }
constexpr Piece FirstNetwork() { return From(Source::kFirstNetworkName); }
constexpr Piece Network() { return From(Source::kNetworkName); }
constexpr Piece RuleLine(uint8_t line) { return From(Source::kRuleLine, line); }
constexpr Piece Password(uint8_t colour) { return From(Source::kPassword, 0, colour); }
constexpr Piece PasswordText() { return From(Source::kPasswordText); }
constexpr Piece SpelledNumber() { return From(Source::kSpelledNumber); }
// A separator with its blanks, between two items of a line.
constexpr Piece Between() { return Fixed(" \xFE "); }

enum class Rule : uint8_t { kFade, kSpelledNumber };
using enum Rule;

struct Line {
  uint8_t row;
  uint8_t firstColumn;  // first and last visible columns with the built-in board
  uint8_t lastColumn;
  Rule rule;
  bool trailingBlank;
  uint8_t trailingColour;  // for the trailing blank; kAutoColour is FadeStyle's white
  Piece pieces[kMaxPieces];
};

constexpr bool kBlankAfter = true;
constexpr bool kNoBlank = false;
constexpr uint8_t kAuto = kAutoColour;

// One row a line: row, built-in first and last columns, rule, trailing blank and its colour,
// the pieces. The password ends row 15 in light blue: that line has no white end.
// clang-format off
inline constexpr Line kLines[] = {
    {3,  30, 44, kFade, kBlankAfter, kAuto, {Name()}},
    {4,  16, 58, kFade, kNoBlank, kAuto, {Software(), Between(), Speeds(), Between(), Files()}},
    {5,  10, 64, kFade, kNoBlank, kAuto, {Support(0), Between(), Support(1), Between(), Support(2)}},
    {7,  26, 48, kFade, kNoBlank, kAuto, {Group(0), Fixed("["), Tag(0), Fixed("] "), Role(0)}},
    {8,  25, 49, kFade, kNoBlank, kAuto, {Group(1), Fixed(" ["), Tag(1), Fixed("] "), Role(1)}},
    {9,  23, 52, kFade, kBlankAfter, kAuto, {Group(2), Fixed(" ["), Tag(2), Fixed("] "), Role(2)}},
    {10, 20, 53, kFade, kNoBlank, kAuto, {Group(3), Fixed(" "), Role(3), Between(), Group(4, kLightBlue), Fixed(" "), Role(4)}},
    {11, 18, 56, kFade, kBlankAfter, kAuto, {Group(5), Fixed(" ["), Tag(5), Fixed("] "), Role(5)}},
    {12, 12, 62, kFade, kNoBlank, kAuto, {Group(6), Fixed(" ["), Tag(6), Fixed("] "), Role(6), Between(), FirstNetwork(), Fixed(" Net"), Between(), Network(), Fixed(" Net")}},
    {13, 17, 58, kFade, kBlankAfter, kAuto, {RuleLine(0)}},
    {14, 19, 56, kFade, kNoBlank, kAuto, {RuleLine(1)}},
    {15, 26, 50, kFade, kBlankAfter, kLightBlue, {PasswordText(), Password(kLightBlue)}},
    {17, 12, 63, kSpelledNumber, kNoBlank, kAuto, {Fixed(kSep), Fixed(" "), SpelledNumber(), Fixed(" "), Fixed(kSep)}},
};
// clang-format on

}  // namespace bannerad::infoscreen_lines
