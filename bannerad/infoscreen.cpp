// Each line is a list of pieces, fixed texts and the board's, placed about the line's built-in
// centre. Its colours come from FadeStyle: bright at both ends of the visible text, dark grey
// between, separators and bracketed tags picked out. Rows 10 and 15 override a piece's colour,
// and row 17 has a rule of its own.
#include "bannerad/infoscreen.h"

#include "bannerad/console.h"
#include "bannerad/content.h"

namespace bannerad {

namespace {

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
constexpr Piece Group(uint8_t group, uint8_t colour = kAutoColour) {
  return From(Source::kGroupName, group, colour);
}
constexpr Piece Tag(uint8_t group) { return From(Source::kGroupTag, group); }
constexpr Piece Role(uint8_t group) { return From(Source::kGroupRole, group); }
constexpr Piece Support(uint8_t item) { return From(Source::kSupport, item); }
// A separator with its blanks, between two items of a line.
constexpr const char* kSpacedSep = " \xFE ";

enum class Rule : uint8_t { kFade, kSpelledNumber };

struct Line {
  uint8_t row;
  uint8_t firstColumn;  // first and last visible columns with the built-in board
  uint8_t lastColumn;
  Rule rule;
  bool trailingBlank;
  uint8_t trailingColour;  // for the trailing blank; kAutoColour is FadeStyle's white
  Piece pieces[kMaxPieces];
};

const Line kLines[] = {
    {3, 30, 44, Rule::kFade, true, kAutoColour, {From(Source::kName)}},
    {4,
     16,
     58,
     Rule::kFade,
     false,
     kAutoColour,
     {From(Source::kSoftware), Fixed(kSpacedSep), From(Source::kSpeeds), Fixed(kSpacedSep),
      From(Source::kFiles)}},
    {5,
     10,
     64,
     Rule::kFade,
     false,
     kAutoColour,
     {Support(0), Fixed(kSpacedSep), Support(1), Fixed(kSpacedSep), Support(2)}},
    {7,
     26,
     48,
     Rule::kFade,
     false,
     kAutoColour,
     {Group(0), Fixed("["), Tag(0), Fixed("] "), Role(0)}},
    {8,
     25,
     49,
     Rule::kFade,
     false,
     kAutoColour,
     {Group(1), Fixed(" ["), Tag(1), Fixed("] "), Role(1)}},
    {9,
     23,
     52,
     Rule::kFade,
     true,
     kAutoColour,
     {Group(2), Fixed(" ["), Tag(2), Fixed("] "), Role(2)}},
    {10,
     20,
     53,
     Rule::kFade,
     false,
     kAutoColour,
     {Group(3), Fixed(" "), Role(3), Fixed(kSpacedSep), Group(4, kLightBlue), Fixed(" "), Role(4)}},
    {11,
     18,
     56,
     Rule::kFade,
     true,
     kAutoColour,
     {Group(5), Fixed(" ["), Tag(5), Fixed("] "), Role(5)}},
    {12,
     12,
     62,
     Rule::kFade,
     false,
     kAutoColour,
     {Group(6), Fixed(" ["), Tag(6), Fixed("] "), Role(6), Fixed(kSpacedSep),
      From(Source::kFirstNetworkName), Fixed(" Net"), Fixed(kSpacedSep), From(Source::kNetworkName),
      Fixed(" Net")}},
    {13, 17, 58, Rule::kFade, true, kAutoColour, {From(Source::kRuleLine, 0)}},
    {14, 19, 56, Rule::kFade, false, kAutoColour, {From(Source::kRuleLine, 1)}},
    // The password ends the line in light blue: this line has no white end.
    {15,
     26,
     50,
     Rule::kFade,
     true,
     kLightBlue,
     {Fixed("New User Password "), From(Source::kPassword, 0, kLightBlue)}},
    {17,
     12,
     63,
     Rule::kSpelledNumber,
     false,
     kAutoColour,
     {Fixed(kSep), Fixed(" "), From(Source::kSpelledNumber), Fixed(" "), Fixed(kSep)}},
};

// What the pieces of one painting stand for.
struct Texts {
  const BannerBoard& board;
  BoardText password;
  BoardText spelledNumber;
};

BoardText TextOf(const Piece& piece, const Texts& t) {
  switch (piece.source) {
    case Source::kEnd:
      return {};
    case Source::kFixed:
      return BoardText(piece.text);
    case Source::kName:
      return t.board.name;
    case Source::kSoftware:
      return t.board.software;
    case Source::kSpeeds:
      return t.board.speeds;
    case Source::kFiles:
      return t.board.files;
    case Source::kSupport:
      return t.board.support[piece.index];
    case Source::kGroupRole:
      return t.board.groupRoles[piece.index];
    case Source::kFirstNetworkName:
      return t.board.firstNetworkName.length > 0 ? t.board.firstNetworkName : t.board.groupNames[0];
    case Source::kGroupName:
      return t.board.groupNames[piece.index];
    case Source::kGroupTag:
      return t.board.groupTags[piece.index];
    case Source::kNetworkName:
      return t.board.networkName;
    case Source::kRuleLine:
      return t.board.ruleLines[piece.index];
    case Source::kPassword:
      return t.password;
    case Source::kSpelledNumber:
      return t.spelledNumber;
  }
  return {};
}

// Visible characters of the line with these texts; 16 bits, since unchecked texts may be long.
uint16_t LineLength(const Line& line, const Texts& t) {
  uint16_t length = 0;
  for (const Piece& piece : line.pieces) length += TextOf(piece, t).length;
  return length;
}

// The first column that keeps the line's built-in centre. ">> 1" halves rounding down, for a
// line longer than the built-in one (a negative difference) too.
int16_t FirstColumn(const Line& line, uint16_t length) {
  const int16_t builtInLength = static_cast<int16_t>(line.lastColumn - line.firstColumn + 1);
  return static_cast<int16_t>(line.firstColumn +
                              ((builtInLength - static_cast<int16_t>(length)) >> 1));
}

// A line laid out from column 1: characters and colours, 1-based like the screen.
struct LaidOut {
  char chars[kLineColumns + 1];
  uint8_t colours[kLineColumns + 1];
  uint8_t overrides[kLineColumns + 1];
  uint8_t first = 0;  // a: first visible column
  uint8_t last = 0;   // b: last visible column
  uint8_t end = 0;    // last column written, the trailing blank included
};

// The line must fit (CheckInfoScreenLines).
void Lay(const Line& line, const Texts& t, LaidOut& out) {
  for (uint8_t c = 1; c <= kLineColumns; ++c) {
    out.chars[c] = ' ';
    out.overrides[c] = kAutoColour;
  }
  out.first = static_cast<uint8_t>(FirstColumn(line, LineLength(line, t)));
  uint8_t c = out.first;
  for (const Piece& piece : line.pieces) {
    const BoardText text = TextOf(piece, t);
    for (uint8_t i = 0; i < text.length; ++i, ++c) {
      out.chars[c] = text.text[i];
      out.overrides[c] = piece.colour;
    }
  }
  out.last = static_cast<uint8_t>(c - 1);
  out.end = out.last;
  if (line.trailingBlank) {
    out.end = c;
    out.overrides[c] = line.trailingColour;
  }
}

void FadeStyle(LaidOut& l) {
  const uint8_t a = l.first;
  const uint8_t b = l.last;
  for (uint8_t c = 1; c <= a; ++c) l.colours[c] = kWhite;
  l.colours[a + 1] = kLightBlue;
  bool inTag = false;
  for (uint8_t c = static_cast<uint8_t>(a + 2); c + 2 <= b; ++c) {
    const char ch = l.chars[c];
    if (ch == '[' || ch == ']') {
      inTag = ch == '[';
      l.colours[c] = kWhite;
    } else if (ch == kSeparator) {
      l.colours[c] = kWhite;
    } else {
      l.colours[c] = inTag ? kLightBlue : kDarkGrey;
    }
  }
  l.colours[b - 1] = kLightBlue;
  for (uint8_t c = b; c <= l.end; ++c) l.colours[c] = kWhite;
}

// Row 17: white up to the blank after the opening separator; the spelled number dark grey
// with its dots white and light blue ends; the closing separator white.
void SpelledNumberStyle(LaidOut& l) {
  const uint8_t numberFirst = static_cast<uint8_t>(l.first + 2);
  const uint8_t numberLast = static_cast<uint8_t>(l.last - 2);
  for (uint8_t c = 1; c < numberFirst; ++c) l.colours[c] = kWhite;
  for (uint8_t c = numberFirst; c <= numberLast; ++c)
    l.colours[c] = l.chars[c] == '.' ? kWhite : kDarkGrey;
  l.colours[numberFirst] = kLightBlue;
  l.colours[numberLast] = kLightBlue;
  l.colours[numberLast + 1] = kLightBlue;
  l.colours[l.last] = kWhite;
}

// Writes columns 1..end as runs of one colour; the colour is set only when it changes.
void WriteRuns(const LaidOut& l, uint8_t& colour) {
  uint8_t c = 1;
  while (c <= l.end) {
    uint8_t runEnd = c;
    while (runEnd < l.end && l.colours[runEnd + 1] == l.colours[c]) ++runEnd;
    if (l.colours[c] != colour) {
      colour = l.colours[c];
      SetForeground(colour);
    }
    const uint8_t length = static_cast<uint8_t>(runEnd - c + 1);
    if (length == 1) {
      WriteChar(l.chars[c]);
    } else {
      WriteText(&l.chars[c], length);
    }
    c = static_cast<uint8_t>(runEnd + 1);
  }
}

BoardField FieldOf(Source source) {
  switch (source) {
    case Source::kSoftware:
      return BoardField::kSoftware;
    case Source::kSpeeds:
      return BoardField::kSpeeds;
    case Source::kFiles:
      return BoardField::kFiles;
    case Source::kSupport:
      return BoardField::kSupport;
    case Source::kGroupRole:
      return BoardField::kGroupRole;
    case Source::kFirstNetworkName:
      return BoardField::kFirstNetworkName;
    case Source::kGroupName:
      return BoardField::kGroupName;
    case Source::kGroupTag:
      return BoardField::kGroupTag;
    case Source::kNetworkName:
      return BoardField::kNetworkName;
    case Source::kRuleLine:
      return BoardField::kRuleLine;
    case Source::kSpelledNumber:
      return BoardField::kDialInDigits;
    default:
      return BoardField::kName;
  }
}

bool IsBoardText(Source source) {
  return source != Source::kEnd && source != Source::kFixed && source != Source::kPassword;
}

}  // namespace

BoardCheck CheckInfoScreenLines(const BannerBoard& board) {
  char spelled[kMaxSpelledNumberLength];
  char builtInSpelled[kMaxSpelledNumberLength];
  const Texts texts{board, BoardText(content::kPasswordMask),
                    BoardText(spelled, SpellNumber(board, spelled))};
  const Texts builtIn{
      content::kBuiltInBoard, texts.password,
      BoardText(builtInSpelled, SpellNumber(content::kBuiltInBoard, builtInSpelled))};
  for (const Line& line : kLines) {
    const uint16_t length = LineLength(line, texts);
    const int16_t first = FirstColumn(line, length);
    const int16_t end = static_cast<int16_t>(first + length - 1 + (line.trailingBlank ? 1 : 0));
    if (first >= 1 && end <= kLastLineColumn) continue;
    BoardCheck check;
    check.problem = BoardProblem::kPastTheLine;
    check.row = line.row;
    int16_t mostGrowth = INT16_MIN;
    for (const Piece& piece : line.pieces) {
      if (!IsBoardText(piece.source)) continue;
      const int16_t growth =
          static_cast<int16_t>(TextOf(piece, texts).length - TextOf(piece, builtIn).length);
      if (growth <= mostGrowth) continue;
      mostGrowth = growth;
      check.field = FieldOf(piece.source);
      check.index = piece.index;
      // Without a network of its own, row 12 shows the first group's name there.
      if (piece.source == Source::kFirstNetworkName && board.firstNetworkName.length == 0)
        check.field = BoardField::kGroupName;
    }
    return check;
  }
  return {};
}

void PaintInfoScreen(const BannerBoard& board, const char* newUserPassword) {
  char spelled[kMaxSpelledNumberLength];
  const Texts texts{
      board,
      BoardText(IsShowablePassword(newUserPassword) ? newUserPassword : content::kPasswordMask),
      BoardText(spelled, SpellNumber(board, spelled))};
  ClearScreen();
  NewLine();
  NewLine();
  uint8_t colour = kAutoColour;  // no foreground set yet
  uint8_t row = 3;
  for (const Line& line : kLines) {
    for (; row < line.row; ++row) NewLine();
    LaidOut laid;
    Lay(line, texts, laid);
    if (line.rule == Rule::kFade) {
      FadeStyle(laid);
    } else {
      SpelledNumberStyle(laid);
    }
    for (uint8_t c = 1; c <= laid.end; ++c)
      if (laid.overrides[c] != kAutoColour) laid.colours[c] = laid.overrides[c];
    WriteRuns(laid, colour);
    NewLine();
    ++row;
  }
  // Row 17's own NewLine and this one leave the cursor at column 1 of row 19.
  NewLine();
  MoveCursor(kWindowFirstColumn - 1, kWindowRow);
  SetForeground(kLightBlue);
  WriteChar('[');
  MoveCursor(kWindowFirstColumn + kWindowColumns, kWindowRow);
  WriteChar(']');
}

}  // namespace bannerad
