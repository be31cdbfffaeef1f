// The texts of a banner board file that take more than a look-up: the dial-in number as the
// sysop wrote it, lists of a fixed length, the slot of each text in the board, and the
// complaint of the board's check in the sysop's words.
#include "bannerad/board_file/banner_board_texts.h"

#include <cstring>

#include "bannerad/board_check.h"
#include "bannerad/content.h"
#include "bannerad/infoscreen.h"

namespace bannerad::board_texts {

namespace {

// Characters a dial-in number may be written with between its digit groups.
constexpr const char* kNumberJoins = "-. ()/";
// A number written as one run of ten digits takes the groups it has always had.
constexpr size_t kUngroupedTen = 10;
constexpr size_t kUngroupedTenGroups[] = {3, 3, 4};

// The length rule of CheckBannerBoard for each text, in the sysop's words.
std::string LengthRule(BoardField field, uint8_t index) {
  switch (field) {
    case BoardField::kName:
      return "3 to " + std::to_string(kMaxBoardNameLength) + " characters";
    case BoardField::kRuleLine:
      return "at least 3 characters";
    case BoardField::kCallText:
      return "0 to " + std::to_string(bannerad::kMaxCallTextLength) + " characters";
    case BoardField::kAtText:
      return "1 to " + std::to_string(bannerad::kMaxAtTextLength) + " characters";
    case BoardField::kPasswordText:
      return "1 to " + std::to_string(bannerad::kMaxPasswordTextLength) + " characters";
    case BoardField::kDigitWord:
      return "1 to " + std::to_string(bannerad::kMaxDigitWordLength) + " characters";
    case BoardField::kGroupTag:
      return index == 3 || index == 4 ? "none: row 10 shows no tags" : "at least 1 character";
    default:
      return "at least 1 character";
  }
}

// Row 17 too long: the number's words are what grew.
std::string SpelledTooLong(const BannerBoard& board) {
  char spelled[bannerad::kMaxSpelledNumberLength];
  return " spelled out on row 17 is " + std::to_string(bannerad::SpellNumber(board, spelled)) +
         " characters long; at most " + std::to_string(bannerad::LongestSpelledNumber()) +
         " fit between columns 1 and 79" +
         (board.zeroAsLetterO ? "" : " (bannerad.zeros_as_o = true spells a zero \"o\")");
}

}  // namespace

std::string Complaint(const BoardCheck& check, const BannerBoard& board,
                      const boardfile::FileText& text) {
  switch (check.problem) {
    case BoardProblem::kLength:
      if (text.chars.empty())
        return " is missing or empty; it takes " + LengthRule(check.field, check.index);
      return " is " + std::to_string(text.chars.size()) + " characters long; it takes " +
             LengthRule(check.field, check.index);
    case BoardProblem::kNotADigit:
      return " holds a character that is not a digit";
    case BoardProblem::kControlCharacter:
      return " holds U+2302 (code 7Fh), which a terminal takes for a control character";
    case BoardProblem::kBlankAtEnd:
      return " starts or ends with a blank, which the colours would not pick out";
    case BoardProblem::kPastTheLine:
      if (check.field == BoardField::kDialInNumber) return SpelledTooLong(board);
      return " makes row " + std::to_string(check.row) +
             " too long to fit between columns 1 and 79; shorten it";
    case BoardProblem::kNone:
      break;
  }
  return " is fine";
}

// The number as the sysop wrote it, in the board's form: an optional leading '+', each run of
// digits a group, the groups joined by kNumberGroupJoin.
std::string NumberOf(const boardfile::BoardFile& file, const boardfile::FileText& number,
                     const std::string& key) {
  std::string out;
  size_t digits = 0;
  bool joinNext = false;
  for (size_t i = 0; i < number.chars.size(); ++i) {
    const char c = number.chars[i];
    if (c >= '0' && c <= '9') {
      if (joinNext && digits > 0) out += kNumberGroupJoin;
      joinNext = false;
      out += c;
      ++digits;
    } else if (c == kNumberPlus && out.empty()) {
      out += c;
    } else if (std::strchr(kNumberJoins, c) != nullptr) {
      joinNext = true;
    } else {
      file.Fail(file.PlaceOfCharacter(number.place, i),
                key + (c == kNumberPlus ? ": a + stands only before the first digit"
                                        : ": only digits, a leading +, and - . ( ) / or "
                                          "blanks between the groups"));
    }
  }
  if (digits < kMinDialInDigits || digits > kMaxDialInDigits)
    file.Fail(number.place, key + " has " + std::to_string(digits) + " digits; it takes " +
                                std::to_string(kMinDialInDigits) + " to " +
                                std::to_string(kMaxDialInDigits));
  if (out.size() == kUngroupedTen && digits == kUngroupedTen) {
    std::string grouped;
    size_t at = 0;
    for (const size_t group : kUngroupedTenGroups) {
      if (at > 0) grouped += kNumberGroupJoin;
      grouped.append(out, at, group);
      at += group;
    }
    return grouped;
  }
  return out;
}

// A list of exactly count strings, whose complaint says what they are for.
std::vector<boardfile::FileText> ListOf(const boardfile::BoardFile::Section& section,
                                        std::string_view key, size_t count, const char* what) {
  std::vector<boardfile::FileText> list = section.TextList(key);
  if (list.size() != count)
    section.File().Fail(section.PlaceOf(key), section.Name(key) + " holds " +
                                                  std::to_string(list.size()) + "; it takes " +
                                                  std::to_string(count) + ", " + what);
  return list;
}

// The text of field, index in the board.
BoardText& Slot(BannerBoard& b, BoardField field, uint8_t index) {
  switch (field) {
    case BoardField::kName:
      return b.name;
    case BoardField::kDialInNumber:
      return b.dialInNumber;
    case BoardField::kSoftware:
      return b.software;
    case BoardField::kSpeeds:
      return b.speeds;
    case BoardField::kFiles:
      return b.files;
    case BoardField::kSupport:
      return b.support[index];
    case BoardField::kGroupName:
      return b.groupNames[index];
    case BoardField::kGroupTag:
      return b.groupTags[index];
    case BoardField::kGroupRole:
      return b.groupRoles[index];
    case BoardField::kFirstNetworkName:
      return b.firstNetworkName;
    case BoardField::kNetworkName:
      return b.networkName;
    case BoardField::kRuleLine:
      return b.ruleLines[index];
    case BoardField::kCallText:
      return b.callText;
    case BoardField::kAtText:
      return b.atText;
    case BoardField::kPasswordText:
      return b.passwordText;
    case BoardField::kDigitWord:
      return b.digitWords[index];
  }
  return b.name;
}

}  // namespace bannerad::board_texts
