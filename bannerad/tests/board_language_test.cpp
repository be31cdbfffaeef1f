// The texts a caller reads that are no board's, in the board's own language: the marquee's
// call and its words before the number, row 15's words before the password, row 17's digits.
// Each is the built-in English unless the board file sets it, and each is held to its room.
#include <gtest/gtest.h>

#include <string>

#include "bannerad/bannerad.h"
#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "bannerad/marquee.h"
#include "bannerad/tests/edited_section.h"
#include "bannerad/tests/screen.h"
#include "boardfile/tests/fault_line.h"

using namespace bannerad;

namespace {

// The built-in section with these lines added at its end.
std::string With(const std::string& lines, const std::string& section = BuiltInBannerSection()) {
  return section + lines;
}

std::string Ring(const BannerBoard& board) {
  MarqueeState state;
  StartMarquee(state, board);
  std::string ring;
  for (uint8_t i = 0; i < state.ringLength; ++i) ring += state.ring[i].character;
  return ring;
}

// The screen's row, without the blanks around it.
std::string Row(int row) {
  std::string text = RowText(row, 1, 80);
  text.erase(text.find_last_not_of(' ') + 1);
  return text.substr(text.find_first_not_of(' '));
}

TEST(BoardLanguage, TheFixedTextsAreTheBoardsOwn) {
  const LoadedBannerBoard german(boardfile::BoardFile::Parse(
      With("call = \"Ruf \"\nright_now_at = \" an: \"\npassword_label = \"Neues Kennwort \"\n"
           "digits = [\"null\", \"eins\", \"zwei\", \"drei\", \"vier\", \"f\xC3\xBCnf\", "
           "\"sechs\", \"sieben\", \"acht\", \"neun\"]\n",
           Edited("zeros_as_o = true", "zeros_as_o = false")),
      "f.toml"));
  EXPECT_EQ(Ring(german.Board()), "Ruf Gloamwardhollow an: 313.555.0137 ... ");
  static BannerAd ad;
  HeadlessHost host;
  StartBannerAd(ad, host, "KETTLES", german.Board());
  host.RunFrames(ad, 1);
  EXPECT_EQ(Row(15), "Neues Kennwort KETTLES");
  EXPECT_EQ(Row(17), "\xFE drei.eins.drei/f\x81nf.f\x81nf.f\x81nf\\null.eins.drei.sieben \xFE");

  // Unset, every one is the built-in English.
  const LoadedBannerBoard english(boardfile::BoardFile::Parse(BuiltInBannerSection(), "f.toml"));
  EXPECT_EQ(Ring(english.Board()), "Call Gloamwardhollow right now at 313.555.O137 ... ");
}

TEST(BoardLanguage, EachTextIsHeldToItsRoom) {
  const struct {
    std::string lines;
    const char* fault;
  } cases[] = {
      {"call = \"" + std::string(21, 'c') + "\"\n",
       "bannerad.call is 21 characters long; it takes 0 to 20 characters"},
      {"right_now_at = \"\"\n",
       "bannerad.right_now_at is missing or empty; it takes 1 to 20 characters"},
      {"password_label = \" Kennwort\"\n",
       "bannerad.password_label starts or ends with a blank, which the colours would not pick out"},
      {"password_label = \"" + std::string(41, 'p') + "\"\n",
       "bannerad.password_label is 41 characters long; it takes 1 to 40 characters"},
      {"digits = [\"a\", \"b\"]\n", "bannerad.digits holds 2; it takes 10, the words for 0 to 9"},
      {"digits = [\"zero\", \"one\", \"two\", \"three\", \"four\", \"five\", \"six\", \"seven\", "
       "\"eight\", \"ninetynine\"]\n",
       "bannerad.digits[10] is 10 characters long; it takes 1 to 8 characters"},
      {"call = \"\\u2302 \"\n",
       "bannerad.call holds U+2302 (code 7Fh), which a terminal takes for a control character"},
      // Longer words make row 17 longer: the number's room is what the check tells.
      {"digits = [\"zzzzzzzz\", \"oooooooo\", \"tttttttt\", \"tttttttt\", \"ffffffff\", "
       "\"ffffffff\", \"ssssssss\", \"ssssssss\", \"eeeeeeee\", \"nnnnnnnn\"]\n",
       "bannerad.number spelled out on row 17 is 82 characters long; at most 70 fit between "
       "columns 1 and 79"},
  };
  for (const auto& c : cases) {
    const std::string said = FaultLine<LoadedBannerBoard>(With(c.lines));
    EXPECT_NE(said.find(c.fault), std::string::npos) << said;
  }
}

}  // namespace
