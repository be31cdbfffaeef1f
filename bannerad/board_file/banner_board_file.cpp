// The reader of a board file's [bannerad] section: each text from the section, from [board] or
// from the built-in board, checked as the banner ad's board, its first fault at the place in the
// file of the text that shows it.
#include "bannerad/board_file/banner_board_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "bannerad/board_check.h"
#include "bannerad/board_file/banner_board_texts.h"
#include "bannerad/content.h"
#include "bannerad/infoscreen.h"
#include "boardfile/board_section.h"
#include "boardfile/shared_board.h"

using bannerad::BoardCheck;
using bannerad::BoardField;
using bannerad::BoardProblem;
using bannerad::BoardText;
using bannerad::CheckBannerBoard;
using bannerad::kGroupCount;
using bannerad::kRuleLineCount;
using bannerad::kSupportCount;

namespace bannerad {

namespace {

constexpr std::array<std::string_view, 16> kKeys = {
    "name",    "number",       "zeros_as_o",     "software", "speeds",     "files",
    "support", "groups",       "networks",       "rules",    "ans_author", "ans_group",
    "call",    "right_now_at", "password_label", "digits"};
constexpr std::array<std::string_view, 3> kGroupKeys = {"name", "tag", "role"};
constexpr size_t kMaxSauceField = 20;  // characters of the SAUCE author and group

// One text of the board: where it goes, the key that names it and what the file held.
struct Entry {
  BoardField field;
  // Counts from 0, as BoardCheck's index does, while key counts from 1 as the sysop does: group
  // 0's name has the key "bannerad.groups[1].name".
  uint8_t index;
  std::string key;
  boardfile::FileText text;
};

}  // namespace

using board_texts::Complaint;
using board_texts::ListOf;
using board_texts::NumberOf;
using board_texts::Slot;

// Works in three passes: gather an Entry for each text from its source, copy the texts into texts_
// and point board_ at them, then check the finished board. A fault in any pass leaves through
// file.Fail, and the code after such a call relies on it not returning.
LoadedBannerBoard::LoadedBannerBoard(const boardfile::BoardFile& file) {
  // What neither [bannerad] nor [board] sets is the built-in board's.
  const boardfile::AdSections sections(file, "bannerad", kKeys);
  const std::optional<boardfile::SharedBoard>& shared = sections.shared;
  const std::optional<boardfile::BoardFile::Section>& own = sections.own;
  // The branches below read own when this is true, and for the name and number they read shared
  // when it is false, in both cases without testing the optional again.
  const auto set = [&sections](std::string_view key) { return sections.Sets(key); };
  // A BoardText has no NUL at its end, so the string is built from the pointer and the length.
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
  // The file's number goes through NumberOf, so "(313) 555-0137" and "3135550137" both become
  // "313.555.0137". The built-in number is already in that form and skips it. The entry keeps the
  // place of the number as written, for a later complaint such as a row 17 that is too long.
  if (set("number") || shared->number) {
    const bool mine = set("number");
    const boardfile::FileText number = mine ? own->Text("number") : *shared->number;
    const std::string key = mine ? "bannerad.number" : "board.number";
    add(BoardField::kDialInNumber, 0, key, {NumberOf(file, number, key), number.place});
  } else {
    add(BoardField::kDialInNumber, 0, "bannerad.number", builtIn(kBuiltInBoard.dialInNumber));
  }
  // The flag is not a text, so it has no entry and goes straight to the board. Without a
  // [bannerad] section it stays true, as BannerBoard initializes it.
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
    // This must come before the loop, which indexes groups up to kGroupCount - 1 without a further
    // test.
    if (groups.size() != kGroupCount)
      file.Fail(own->PlaceOf("groups"), "bannerad.groups holds " + std::to_string(groups.size()) +
                                            "; it takes 7, for rows 7 to 12");
    for (uint8_t g = 0; g < kGroupCount; ++g) {
      const boardfile::BoardFile::Section& group = groups[g];
      add(BoardField::kGroupName, g, group.Name("name"), group.Text("name"));
      // A missing tag is no fault yet, since groups 4 and 5 must have none. For the other groups
      // the empty text fails the length rule of CheckBannerBoard, and the complaint then uses the
      // place kept here.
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
    // Asks own->Has directly instead of set, so a [bannerad] section without the key gets the
    // built-in words whatever Sets would answer; [board] is not consulted.
    add(field, 0, std::string("bannerad.") + key,
        own && own->Has(key) ? own->Text(key) : builtIn(otherwise));
  };
  words(BoardField::kCallText, "call", kBuiltInBoard.callText);
  words(BoardField::kAtText, "right_now_at", kBuiltInBoard.atText);
  words(BoardField::kPasswordText, "password_label", kBuiltInBoard.passwordText);
  const std::vector<boardfile::FileText> digits =
      own && own->Has("digits") ? ListOf(*own, "digits", 10, "the words for 0 to 9")
                                : builtInList(kBuiltInBoard.digitWords, 10);
  // The word for digit d sits at index d, but its key counts from 1: a fault in the word for 0 is
  // reported as bannerad.digits[1].
  for (uint8_t d = 0; d < 10; ++d)
    add(BoardField::kDigitWord, d, "bannerad.digits[" + std::to_string(d + 1) + "]", digits[d]);
  // The signature is not part of BannerBoard, so CheckBannerBoard never sees it and its length
  // limit is applied here.
  for (const char* key : {"ans_author", "ans_group"}) {
    const bool author = std::strcmp(key, "ans_author") == 0;
    std::string& field = author ? ansAuthor_ : ansGroup_;
    if (!own || !own->Has(key)) {
      // A board known by its [board] table signs its art with its sysop and its name.
      std::optional<boardfile::FileText> from;
      if (shared) from = author ? shared->sysop : shared->name;
      // A [board] text over the limit is passed over without a fault: a name of 24 characters
      // leaves ansGroup_ empty, while the same text under ans_group stops the load.
      if (from && from->chars.size() <= kMaxSauceField) field = from->chars;
      continue;
    }
    const boardfile::FileText text = own->Text(key);
    if (text.chars.size() > kMaxSauceField)
      file.Fail(text.place, own->Name(key) + " is " + std::to_string(text.chars.size()) +
                                " characters long; at most 20 fit the ANSI file's record");
    field = text.chars;
  }

  // The branches above add 5 + 3 + 21 + 2 + 2 + 3 + 10 = 46 entries whichever source supplies
  // them, which is kTextCount. A new text needs kTextCount raised too, or the last entry would
  // never reach its slot.
  for (size_t i = 0; i < entries.size() && i < kTextCount; ++i) {
    // The board holds bare pointers and entries ends with this constructor, so the characters move
    // into texts_ before data() is taken. texts_ must not change afterwards, nor may the object be
    // copied, as the pointers would still lead to the old strings.
    texts_[i] = entries[i].text.chars;
    // Longer texts are cut at 255 characters, which no line holds: the check still refuses them.
    Slot(board_, entries[i].field, entries[i].index) =
        BoardText(texts_[i].data(), static_cast<uint8_t>(std::min<size_t>(texts_[i].size(), 0xFF)));
  }

  // Runs once all slots are filled, because a row's fit depends on several texts together. The
  // fault reported is the first in the check's own order, not in the file's.
  const BoardCheck check = CheckBannerBoard(board_);
  if (check.problem == BoardProblem::kNone) return;
  // Field and index together identify one entry, which gives the key and place for the message. A
  // field the check can report must therefore have an entry above, or its fault would pass without
  // a complaint.
  for (const Entry& entry : entries)
    if (entry.field == check.field && entry.index == check.index)
      file.Fail(entry.text.place, entry.key + Complaint(check, board_, entry.text));
}

std::unique_ptr<const LoadedBannerBoard> LoadBannerBoard(const std::string& path) {
  // The loaded board copies its texts into its own strings, so it does not need the BoardFile once
  // the constructor is done.
  return std::make_unique<const LoadedBannerBoard>(boardfile::BoardFile::Read(path));
}

ChosenBannerBoard BannerBoardFor(const std::string& path) {
  if (path.empty()) return {&kBuiltInBoard, kAnsAuthor, kAnsGroup};
  // The result's pointer and views lead into this object. Another successful load replaces it and
  // leaves earlier results dangling, so a host should call this with a path once per run.
  static std::unique_ptr<const LoadedBannerBoard> loaded;
  try {
    // A load that throws does so before the assignment, so a board loaded earlier stays in place.
    // Exceptions other than BoardFileError pass on to the caller.
    loaded = LoadBannerBoard(path);
  } catch (const boardfile::BoardFileError& error) {
    boardfile::ReportBoardFileError(error);
    return {nullptr, {}, {}};
  }
  return {&loaded->Board(), loaded->AnsAuthor(), loaded->AnsGroup()};
}

}  // namespace bannerad
