// The board's texts checked against the limits the screens depend on. The lines' own fit is
// the information screen's to judge (infoscreen.h): this check sits above it.
#include "bannerad/board_check.h"

#include "bannerad/infoscreen.h"

namespace bannerad {

namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelete = 0x7F;

BoardCheck Problem(BoardProblem problem, BoardField field, uint8_t index = 0) {
  BoardCheck check;
  check.problem = problem;
  check.field = field;
  check.index = index;
  return check;
}

// The rules every text keeps, whatever its length limits.
BoardProblem CheckText(const BoardText& t, uint8_t least, uint8_t most) {
  if (t.length < least || t.length > most) return BoardProblem::kLength;
  for (uint8_t i = 0; i < t.length; ++i) {
    const uint8_t code = static_cast<uint8_t>(t.text[i]);
    if (code < kFirstPrintable || code == kDelete) return BoardProblem::kControlCharacter;
  }
  if (t.length > 0 && (t.text[0] == ' ' || t.text[t.length - 1] == ' '))
    return BoardProblem::kBlankAtEnd;
  return BoardProblem::kNone;
}

// An optional '+', then digit groups joined by single kNumberGroupJoin: no join first, last or
// twice in a row; 7 to 15 digits in all.
BoardProblem CheckNumber(const BoardText& number) {
  if (number.length == 0 || number.length > kMaxDialInNumberLength) return BoardProblem::kLength;
  uint8_t digits = 0;
  bool afterDigit = false;
  for (uint8_t i = 0; i < number.length; ++i) {
    const char c = number.text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      afterDigit = true;
    } else if (c == kNumberGroupJoin && afterDigit) {
      afterDigit = false;
    } else if (c != kNumberPlus || i != 0) {
      return BoardProblem::kNotADigit;
    }
  }
  if (!afterDigit) return BoardProblem::kNotADigit;
  if (digits < kMinDialInDigits || digits > kMaxDialInDigits) return BoardProblem::kLength;
  return BoardProblem::kNone;
}

bool HasTag(uint8_t group) { return group != 3 && group != 4; }

}  // namespace

BoardCheck CheckBannerBoard(const BannerBoard& board) {
  struct Rule {
    const BoardText& text;
    BoardField field;
    uint8_t index, least, most;
  };
  const Rule fixed[] = {
      {board.name, BoardField::kName, 0, kMinLineTextLength, kMaxBoardNameLength},
      {board.software, BoardField::kSoftware, 0, 1, 0xFF},
      {board.speeds, BoardField::kSpeeds, 0, 1, 0xFF},
      {board.files, BoardField::kFiles, 0, 1, 0xFF},
      {board.support[0], BoardField::kSupport, 0, 1, 0xFF},
      {board.support[1], BoardField::kSupport, 1, 1, 0xFF},
      {board.support[2], BoardField::kSupport, 2, 1, 0xFF},
      {board.firstNetworkName, BoardField::kFirstNetworkName, 0, 0, 0xFF},
      {board.networkName, BoardField::kNetworkName, 0, 1, 0xFF},
      {board.ruleLines[0], BoardField::kRuleLine, 0, kMinLineTextLength, 0xFF},
      {board.ruleLines[1], BoardField::kRuleLine, 1, kMinLineTextLength, 0xFF},
  };
  for (const Rule& rule : fixed) {
    const BoardProblem problem = CheckText(rule.text, rule.least, rule.most);
    if (problem != BoardProblem::kNone) return Problem(problem, rule.field, rule.index);
  }
  const BoardProblem number = CheckNumber(board.dialInNumber);
  if (number != BoardProblem::kNone) return Problem(number, BoardField::kDialInNumber);
  // The fixed texts in the board's language: blanks at their ends are theirs ("Call " runs into
  // the name), so only row 15's must start with a letter the colours can pick out.
  const Rule words[] = {
      {board.callText, BoardField::kCallText, 0, 0, kMaxCallTextLength},
      {board.atText, BoardField::kAtText, 0, 1, kMaxAtTextLength},
      {board.passwordText, BoardField::kPasswordText, 0, 1, kMaxPasswordTextLength},
  };
  for (const Rule& rule : words) {
    BoardProblem problem = CheckText(rule.text, rule.least, rule.most);
    if (problem == BoardProblem::kBlankAtEnd &&
        (rule.field != BoardField::kPasswordText || rule.text.text[0] != ' '))
      problem = BoardProblem::kNone;
    if (problem != BoardProblem::kNone) return Problem(problem, rule.field, rule.index);
  }
  for (uint8_t d = 0; d < 10; ++d) {
    const BoardProblem problem = CheckText(board.digitWords[d], 1, kMaxDigitWordLength);
    if (problem != BoardProblem::kNone) return Problem(problem, BoardField::kDigitWord, d);
  }
  for (uint8_t g = 0; g < kGroupCount; ++g) {
    BoardProblem problem = CheckText(board.groupNames[g], 1, 0xFF);
    if (problem != BoardProblem::kNone) return Problem(problem, BoardField::kGroupName, g);
    problem = CheckText(board.groupTags[g], HasTag(g) ? 1 : 0, HasTag(g) ? 0xFF : 0);
    if (problem != BoardProblem::kNone) return Problem(problem, BoardField::kGroupTag, g);
    problem = CheckText(board.groupRoles[g], 1, 0xFF);
    if (problem != BoardProblem::kNone) return Problem(problem, BoardField::kGroupRole, g);
  }
  return CheckInfoScreenLines(board);
}

}  // namespace bannerad
