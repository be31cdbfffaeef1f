#include "bannerad/board_file/banner_board_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "bannerad/board_check.h"
#include "bannerad/content.h"
#include "bannerad/infoscreen.h"
#include "boardfile/board_section.h"
#include "boardfile/shared_board.h"

using bannerad::BannerBoard;
using bannerad::BoardCheck;
using bannerad::BoardField;
using bannerad::BoardProblem;
using bannerad::BoardText;
using bannerad::CheckBannerBoard;
using bannerad::kGroupCount;
using bannerad::kMaxBoardNameLength;
using bannerad::kMaxDialInDigits;
using bannerad::kMinDialInDigits;
using bannerad::kNumberGroupJoin;
using bannerad::kNumberPlus;
using bannerad::kRuleLineCount;
using bannerad::kSupportCount;

namespace bannerad {

namespace {

constexpr std::array<std::string_view, 16> kKeys = {
    "name",    "number",       "zeros_as_o",     "software", "speeds",     "files",
    "support", "groups",       "networks",       "rules",    "ans_author", "ans_group",
    "call",    "right_now_at", "password_label", "digits"};
constexpr std::array<std::string_view, 3> kGroupKeys = {"name", "tag", "role"};
// Characters a dial-in number may be written with between its digit groups.
constexpr const char* kNumberJoins = "-. ()/";
// A number written as one run of ten digits takes the groups it has always had.
constexpr size_t kUngroupedTen = 10;
constexpr size_t kUngroupedTenGroups[] = {3, 3, 4};
constexpr size_t kMaxSauceField = 20;  // characters of the SAUCE author and group

// One text of the board: where it goes, the key that names it and what the file held.
struct Entry {
  BoardField field;
  uint8_t index;
  std::string key;
  boardfile::FileText text;
};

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

}  // namespace

LoadedBannerBoard::LoadedBannerBoard(const boardfile::BoardFile& file) {
  // What neither [bannerad] nor [board] sets is the built-in board's.
  const boardfile::AdSections sections(file, "bannerad", kKeys);
  const std::optional<boardfile::SharedBoard>& shared = sections.shared;
  const std::optional<boardfile::BoardFile::Section>& own = sections.own;
  const auto set = [&sections](std::string_view key) { return sections.Sets(key); };
  const auto builtIn = [&sections](const BoardText& text) {
    return sections.Filled(std::string(text.text, text.length));
  };
  const auto builtInList = [&builtIn](const BoardText* texts, size_t count) {
    std::vector<boardfile::FileText> list;
    for (size_t i = 0; i < count; ++i) list.push_back(builtIn(texts[i]));
    return list;
  };
  std::vector<Entry> entries;
  const auto add = [&entries](BoardField field, uint8_t index, const std::string& key,
                              const boardfile::FileText& text) {
    entries.push_back({field, index, key, text});
  };
  if (set("name"))
    add(BoardField::kName, 0, "bannerad.name", own->Text("name"));
  else if (shared->name)
    add(BoardField::kName, 0, "board.name", *shared->name);
  else
    add(BoardField::kName, 0, "bannerad.name", builtIn(kBuiltInBoard.name));
  if (set("number") || shared->number) {
    const bool mine = set("number");
    const boardfile::FileText number = mine ? own->Text("number") : *shared->number;
    const std::string key = mine ? "bannerad.number" : "board.number";
    add(BoardField::kDialInNumber, 0, key, {NumberOf(file, number, key), number.place});
  } else {
    add(BoardField::kDialInNumber, 0, "bannerad.number", builtIn(kBuiltInBoard.dialInNumber));
  }
  if (own) board_.zeroAsLetterO = own->Flag("zeros_as_o", board_.zeroAsLetterO);
  const auto text = [&](BoardField field, const char* key, const BoardText& otherwise) {
    add(field, 0, std::string("bannerad.") + key, set(key) ? own->Text(key) : builtIn(otherwise));
  };
  text(BoardField::kSoftware, "software", kBuiltInBoard.software);
  text(BoardField::kSpeeds, "speeds", kBuiltInBoard.speeds);
  text(BoardField::kFiles, "files", kBuiltInBoard.files);
  const std::vector<boardfile::FileText> support =
      set("support") ? ListOf(*own, "support", kSupportCount, "for row 5")
                     : builtInList(kBuiltInBoard.support, kSupportCount);
  for (uint8_t i = 0; i < kSupportCount; ++i)
    add(BoardField::kSupport, i, "bannerad.support[" + std::to_string(i + 1) + "]", support[i]);
  if (set("groups")) {
    const std::vector<boardfile::BoardFile::Section> groups = own->TableList("groups", kGroupKeys);
    if (groups.size() != kGroupCount)
      file.Fail(own->PlaceOf("groups"), "bannerad.groups holds " + std::to_string(groups.size()) +
                                            "; it takes 7, for rows 7 to 12");
    for (uint8_t g = 0; g < kGroupCount; ++g) {
      const boardfile::BoardFile::Section& group = groups[g];
      add(BoardField::kGroupName, g, group.Name("name"), group.Text("name"));
      add(BoardField::kGroupTag, g, group.Name("tag"),
          group.Has("tag") ? group.Text("tag") : boardfile::FileText{{}, group.PlaceOf("tag")});
      add(BoardField::kGroupRole, g, group.Name("role"), group.Text("role"));
    }
  } else {
    for (uint8_t g = 0; g < kGroupCount; ++g) {
      const std::string name = "bannerad.groups[" + std::to_string(g + 1) + "].";
      add(BoardField::kGroupName, g, name + "name", builtIn(kBuiltInBoard.groupNames[g]));
      add(BoardField::kGroupTag, g, name + "tag", builtIn(kBuiltInBoard.groupTags[g]));
      add(BoardField::kGroupRole, g, name + "role", builtIn(kBuiltInBoard.groupRoles[g]));
    }
  }
  if (set("networks")) {
    const std::vector<boardfile::FileText> networks = ListOf(*own, "networks", 2, "for row 12");
    // An empty first network would show the first group's name: the file says it outright.
    if (networks[0].chars.empty())
      file.Fail(networks[0].place, "bannerad.networks[1] is empty; it takes at least 1 character");
    add(BoardField::kFirstNetworkName, 0, own->ItemName("networks", 0), networks[0]);
    add(BoardField::kNetworkName, 0, own->ItemName("networks", 1), networks[1]);
  } else {
    add(BoardField::kFirstNetworkName, 0, "bannerad.networks[1]",
        builtIn(kBuiltInBoard.firstNetworkName));
    add(BoardField::kNetworkName, 0, "bannerad.networks[2]", builtIn(kBuiltInBoard.networkName));
  }
  const std::vector<boardfile::FileText> rules =
      set("rules") ? ListOf(*own, "rules", kRuleLineCount, "for rows 13, 14")
                   : builtInList(kBuiltInBoard.ruleLines, kRuleLineCount);
  for (uint8_t r = 0; r < kRuleLineCount; ++r)
    add(BoardField::kRuleLine, r, "bannerad.rules[" + std::to_string(r + 1) + "]", rules[r]);
  // The fixed texts a caller reads, in the board's language; each the built-in one unless set.
  const auto words = [&](BoardField field, const char* key, const BoardText& otherwise) {
    add(field, 0, std::string("bannerad.") + key,
        own && own->Has(key) ? own->Text(key) : builtIn(otherwise));
  };
  words(BoardField::kCallText, "call", kBuiltInBoard.callText);
  words(BoardField::kAtText, "right_now_at", kBuiltInBoard.atText);
  words(BoardField::kPasswordText, "password_label", kBuiltInBoard.passwordText);
  const std::vector<boardfile::FileText> digits =
      own && own->Has("digits") ? ListOf(*own, "digits", 10, "the words for 0 to 9")
                                : builtInList(kBuiltInBoard.digitWords, 10);
  for (uint8_t d = 0; d < 10; ++d)
    add(BoardField::kDigitWord, d, "bannerad.digits[" + std::to_string(d + 1) + "]", digits[d]);
  for (const char* key : {"ans_author", "ans_group"}) {
    const bool author = std::strcmp(key, "ans_author") == 0;
    std::string& field = author ? ansAuthor_ : ansGroup_;
    if (!own || !own->Has(key)) {
      // A board known by its [board] table signs its art with its sysop and its name.
      std::optional<boardfile::FileText> from;
      if (shared) from = author ? shared->sysop : shared->name;
      if (from && from->chars.size() <= kMaxSauceField) field = from->chars;
      continue;
    }
    const boardfile::FileText text = own->Text(key);
    if (text.chars.size() > kMaxSauceField)
      file.Fail(text.place, own->Name(key) + " is " + std::to_string(text.chars.size()) +
                                " characters long; at most 20 fit the ANSI file's record");
    field = text.chars;
  }

  for (size_t i = 0; i < entries.size() && i < kTextCount; ++i) {
    texts_[i] = entries[i].text.chars;
    // Longer texts are cut at 255 characters, which no line holds: the check still refuses them.
    Slot(board_, entries[i].field, entries[i].index) =
        BoardText(texts_[i].data(), static_cast<uint8_t>(std::min<size_t>(texts_[i].size(), 0xFF)));
  }

  const BoardCheck check = CheckBannerBoard(board_);
  if (check.problem == BoardProblem::kNone) return;
  for (const Entry& entry : entries)
    if (entry.field == check.field && entry.index == check.index)
      file.Fail(entry.text.place, entry.key + Complaint(check, board_, entry.text));
}

std::unique_ptr<const LoadedBannerBoard> LoadBannerBoard(const std::string& path) {
  return std::make_unique<const LoadedBannerBoard>(boardfile::BoardFile::Read(path));
}

ChosenBannerBoard BannerBoardFor(const std::string& path) {
  if (path.empty()) return {&kBuiltInBoard, kAnsAuthor, kAnsGroup};
  static std::unique_ptr<const LoadedBannerBoard> loaded;
  try {
    loaded = LoadBannerBoard(path);
  } catch (const boardfile::BoardFileError& error) {
    boardfile::ReportBoardFileError(error);
    return {nullptr, {}, {}};
  }
  return {&loaded->Board(), loaded->AnsAuthor(), loaded->AnsGroup()};
}

}  // namespace bannerad
