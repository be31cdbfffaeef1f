// Each line (infoscreen_lines.h) is laid out about its built-in centre, coloured, and written
// in runs of one colour. Its colours come from FadeStyle: bright at both ends of the visible
// text, dark grey between, separators and bracketed tags picked out. Rows 10 and 15 override a
// piece's colour, and row 17 has a rule of its own.
#include "bannerad/infoscreen.h"

#include "bannerad/console.h"
#include "bannerad/content.h"
#include "bannerad/infoscreen_lines.h"

namespace bannerad {

namespace {

using namespace infoscreen_lines;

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
    case Source::kPasswordText:
      return t.board.passwordText;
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
      return BoardField::kDialInNumber;
    case Source::kPasswordText:
      return BoardField::kPasswordText;
    default:
      return BoardField::kName;
  }
}

// Whether a line of this length, placed about its built-in centre, stays within columns 1 to
// 79.
bool Fits(const Line& line, uint16_t length) {
  const int16_t first = FirstColumn(line, length);
  const int16_t end = static_cast<int16_t>(first + length - 1 + (line.trailingBlank ? 1 : 0));
  return first >= 1 && end <= kLastLineColumn;
}

bool IsBoardText(Source source) {
  return source != Source::kEnd && source != Source::kFixed && source != Source::kPassword;
}

}  // namespace

BoardCheck CheckInfoScreenLines(const BannerBoard& board) {
  char spelled[kMaxSpelledNumberLength];
  char builtInSpelled[kMaxSpelledNumberLength];
  const Texts texts{board, BoardText(kPasswordMask),
                    BoardText(spelled, SpellNumber(board, spelled))};
  const Texts builtIn{kBuiltInBoard, texts.password,
                      BoardText(builtInSpelled, SpellNumber(kBuiltInBoard, builtInSpelled))};
  for (const Line& line : kLines) {
    if (Fits(line, LineLength(line, texts))) continue;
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

uint8_t LongestSpelledNumber() {
  for (const Line& line : kLines) {
    if (line.rule != Rule::kSpelledNumber) continue;
    const BoardText none;
    const Texts texts{kBuiltInBoard, none, none};
    const uint16_t others = LineLength(line, texts);
    uint8_t longest = kMaxSpelledNumberLength;
    while (longest > 0 && !Fits(line, others + longest)) --longest;
    return longest;
  }
  return 0;
}

void PaintInfoScreen(const BannerBoard& board, const char* newUserPassword) {
  char spelled[kMaxSpelledNumberLength];
  const Texts texts{
      board, BoardText(IsShowablePassword(newUserPassword) ? newUserPassword : kPasswordMask),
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
