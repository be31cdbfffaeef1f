/*
 * Turns a banner board into text in two forms: a commented TOML section and a C++ source. The
 * section is built from kBuiltInBoard alone, while the source is built from a board file that
 * LoadedBannerBoard reads first. Both are put together front to back in one string, so the order
 * of the pieces is the order of the output, and a bracket opened in one piece is closed in a later
 * one. Every text passes through View, then through the escaping of the language it is written in.
 */
#include "bannerad/board_file/banner_board_writer.h"

#include <string_view>

#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/content.h"
#include "boardfile/board_texts.h"

using bannerad::BannerBoard;
using bannerad::BoardText;
using bannerad::kAnsAuthor;
using bannerad::kAnsGroup;
using bannerad::kBuiltInBoard;
using bannerad::kGroupCount;
using bannerad::kNumberGroupJoin;
using bannerad::kRuleLineCount;
using bannerad::kSupportCount;
using bannerad::LoadedBannerBoard;

namespace {

// The end comes from length, not from a terminator. The view copies nothing, so the text must
// outlive it.
std::string_view View(const BoardText& text) { return {text.text, text.length}; }

// A braced initializer for one BoardText, the text first and its length second, so it relies on
// the struct taking them in that order. A text of 3 characters ends in ", 3}".
std::string Literal(const BoardText& text) {
  return "{" + boardfile::CppString(View(text)) + ", " + std::to_string(text.length) + "}";
}

// The number with its groups written as a sysop writes them: "313-555-0137".
std::string WrittenNumber(const BoardText& number) {
  // Works on a copy, so the board keeps its own join character. One character replaces another, so
  // the length stays and a leading '+' is untouched.
  std::string out(View(number));
  for (char& c : out)
    if (c == kNumberGroupJoin) c = '-';
  return out;
}

}  // namespace

// The flag decides two places: the name and number near the top, and the signature after the
// rules. Without it both become comments only, so the section sets none of those keys and
// [board]'s values apply.
std::string bannerad::BuiltInBannerSection(bool ownNameAndNumber) {
  const BannerBoard& b = kBuiltInBoard;
  // One item a line, each with a comma; TOML allows the one after the last. The closing line break
  // lets the next piece start with a comment or a key.
  const auto list = [](const BoardText* texts, uint8_t count) {
    std::string out = "[\n";
    for (uint8_t i = 0; i < count; ++i) out += "  " + boardfile::TomlString(View(texts[i])) + ",\n";
    return out + "]\n";
  };
  // A hex escape takes in every hex digit that follows it, so each \xA0 in these texts is followed
  // by a blank or a line break.
  std::string out =
      "# The banner ad (bannerad): an 80 x 25 text screen. Each line keeps its centre: a text\n"
      "# longer or shorter than the one here moves its line's first column left or right by\n"
      "# half the difference, rounded down. A line must stay within columns 1 to 79. No text\n"
      "# starts or ends with a blank; the colours pick out the ends of each line, every "
      "\xE2\x96\xA0\n"
      "# and [, ], and what stands between brackets, whatever the texts are.\n"
      "[bannerad]\n";
  // The number stands between plain quotes without TomlString, which holds as long as it has only
  // digits, '+' and '-'.
  if (ownNameAndNumber)
    out +=
        "# Row 3 and the marquee: 3 to 40 characters.\n"
        "name = " +
        boardfile::TomlString(View(b.name)) +
        "\n"
        "# The dial-in number, 7 to 15 digits and a + before them if you like, in groups of your\n"
        "# own (- . ( ) / or blanks between them): the marquee shows the groups joined by dots,\n"
        "# row 17 spells it out in words.\n"
        "number = \"" +
        WrittenNumber(b.dialInNumber) + "\"\n";
  else
    out +=
        "# Row 3 and the marquee show [board]'s name, row 17 spells out its number; a name or\n"
        "# number = \"...\" here is this ad's own.\n";
  // The std::string around "true" or "false" is needed: two plain literals cannot be joined with
  // +. The last line opens the groups array, which stays open through the loop below.
  out +=
      "# Whether a zero of the number shows as the letter O (\"O\" in the marquee, \"o\" in\n"
      "# words), or as a zero (\"0\", \"zero\").\n"
      "zeros_as_o = " +
      std::string(b.zeroAsLetterO ? "true" : "false") +
      "\n"
      "# Row 4: the software \xE2\x96\xA0 the speeds \xE2\x96\xA0 the files.\n"
      "software = " +
      boardfile::TomlString(View(b.software)) +
      "\nspeeds = " + boardfile::TomlString(View(b.speeds)) +
      "\nfiles = " + boardfile::TomlString(View(b.files)) +
      "\n"
      "# Row 5: three items.\n"
      "support = " +
      list(b.support, kSupportCount) +
      "# Rows 7 to 12: seven groups, each a name, a tag in brackets and what the board is to\n"
      "# the group. Groups 4 and 5 share row 10 and have no tag; group 5's name is light blue.\n"
      "groups = [\n";
  // Each group is an inline table kept on one line, with no comma before its closing brace, as
  // TOML 1.0 demands; the comma after the brace belongs to the array.
  for (uint8_t g = 0; g < kGroupCount; ++g) {
    out += "  { name = " + boardfile::TomlString(View(b.groupNames[g]));
    // An empty tag leaves the key out altogether instead of writing an empty string.
    if (b.groupTags[g].length > 0) out += ", tag = " + boardfile::TomlString(View(b.groupTags[g]));
    out += ", role = " + boardfile::TomlString(View(b.groupRoles[g])) + " },\n";
  }
  // The built-in board leaves its first network to the first group's name.
  const BoardText networks[2] = {
      b.firstNetworkName.length > 0 ? b.firstNetworkName : b.groupNames[0], b.networkName};
  // The first bracket closes the groups array.
  out +=
      "]\n"
      "# Row 12 after group 7: two networks, each followed by \" Net\".\n"
      "networks = " +
      list(networks, 2) +
      "# Rows 13 and 14, at least 3 characters each. Row 15 shows the new-user password,\n"
      "# which is a setting of each program (BANNERAD_PASSWORD), never part of this file.\n"
      "rules = " +
      list(b.ruleLines, kRuleLineCount) +
      (ownNameAndNumber
           ? std::string("# The signature of the ANSI art bannerad-capture writes: up to 20 "
                         "characters each.\n"
                         "ans_author = ") +
                 boardfile::TomlString(kAnsAuthor) +
                 "\nans_group = " + boardfile::TomlString(kAnsGroup) + "\n"
           : "# The ANSI art bannerad-capture writes is signed by [board]'s sysop and name;\n"
             "# ans_author = \"...\" and ans_group = \"...\" (up to 20 characters each) sign "
             "it here.\n");
  // These keys are written commented out, with the board's current texts as their values, so the
  // section shows the defaults without setting them.
  out +=
      "# The texts a caller reads that are no board's, in the board's own language; each is\n"
      "# the one below unless set: the marquee's call before the name (0 to 20 characters)\n"
      "# and what stands between the name and the number (1 to 20), row 15's words before\n"
      "# the password (1 to 40, not starting with a blank), and row 17's words for the\n"
      "# digits 0 to 9 (1 to 8 characters each).\n"
      "# call = " +
      boardfile::TomlString(View(b.callText)) +
      "\n# right_now_at = " + boardfile::TomlString(View(b.atText)) +
      "\n# password_label = " + boardfile::TomlString(View(b.passwordText)) + "\n# digits = [";
  // All ten words stay on the line that began with "# digits", since a line break here would put
  // the rest outside the comment. The separator goes before each word but the first.
  for (uint8_t d = 0; d < 10; ++d)
    out += (d == 0 ? "" : ", ") + boardfile::TomlString(View(b.digitWords[d]));
  return out + "]\n";
}

// The file is loaded before any text is built, so a caller gets either a whole source or the
// exception.
std::string bannerad::BannerBoardSource(const boardfile::BoardFile& file) {
  const LoadedBannerBoard loaded(file);
  const BannerBoard& b = loaded.Board();
  // Unlike a single Literal, a list ends with its own comma and line break, so the field after it
  // starts without them.
  const auto list = [](const BoardText* texts, uint8_t count) {
    std::string out = "{\n";
    for (uint8_t i = 0; i < count; ++i) out += "        " + Literal(texts[i]) + ",\n";
    return out + "    },\n";
  };
  // The extern line comes first because a const at namespace scope is otherwise private to its
  // source file. Designated initializers must follow the order in which BannerBoard declares its
  // members, so a member moved there must move here too. An empty firstNetworkName is written as
  // it is, while the section above puts the first group's name in its place.
  return "// The banner ad's board, made from a board file by `board source`; edit the board "
         "file,\n"
         "// not this.\n"
         "#include \"bannerad/board.h\"\n\n"
         "namespace bannerad {\n\n"
         "extern const BannerBoard kBoardFileBannerBoard;\n"
         "const BannerBoard kBoardFileBannerBoard = {\n"
         "    .name = " +
         Literal(b.name) + ",\n    .dialInNumber = " + Literal(b.dialInNumber) +
         ",\n    .software = " + Literal(b.software) + ",\n    .speeds = " + Literal(b.speeds) +
         ",\n    .files = " + Literal(b.files) +
         ",\n    .support = " + list(b.support, kSupportCount) +
         "    .groupNames = " + list(b.groupNames, kGroupCount) +
         "    .groupTags = " + list(b.groupTags, kGroupCount) +
         "    .groupRoles = " + list(b.groupRoles, kGroupCount) +
         "    .firstNetworkName = " + Literal(b.firstNetworkName) +
         ",\n    .networkName = " + Literal(b.networkName) +
         ",\n    .ruleLines = " + list(b.ruleLines, kRuleLineCount) +
         "    .zeroAsLetterO = " + (b.zeroAsLetterO ? "true" : "false") +
         ",\n    .callText = " + Literal(b.callText) + ",\n    .atText = " + Literal(b.atText) +
         ",\n    .passwordText = " + Literal(b.passwordText) +
         ",\n    .digitWords = " + list(b.digitWords, 10) +
         "};\n\n"
         "}  // namespace bannerad\n";
}
