// CheckBannerBoard: every limit the screens depend on, one bad board a case, and what the ad
// does when handed a board that breaks one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bannerad/bannerad.h"
#include "bannerad/board_check.h"
#include "bannerad/content.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "bannerad/infoscreen.h"

using namespace bannerad;

namespace {

struct BadBoard {
  const char* name;
  std::function<void(BannerBoard&)> spoil;
  BoardProblem problem;
  BoardField field;
  uint8_t index;
  uint8_t row;  // for kPastTheLine
};

const std::string kLong74(74, 'r');
const std::string kLong75(75, 'r');
const std::string kName40(40, 'n');
const std::string kName41(41, 'n');
const std::string kGroup60(60, 'c');

TEST(CheckBannerBoard, NamesTheTextAndTheLimitItBreaks) {
  using P = BoardProblem;
  using F = BoardField;
  const BadBoard cases[] = {
      {"name of 2", [](BannerBoard& b) { b.name = "Gw"; }, P::kLength, F::kName, 0, 0},
      {"name of 41", [](BannerBoard& b) { b.name = kName41.c_str(); }, P::kLength, F::kName, 0, 0},
      {"name with ESC", [](BannerBoard& b) { b.name = "Gloam\x1b[2J"; }, P::kControlCharacter,
       F::kName, 0, 0},
      {"name with a blank first", [](BannerBoard& b) { b.name = " Gloam"; }, P::kBlankAtEnd,
       F::kName, 0, 0},
      {"name with NUL inside", [](BannerBoard& b) { b.name = BoardText("Glo\0am", 6); },
       P::kControlCharacter, F::kName, 0, 0},
      {"six digits", [](BannerBoard& b) { b.dialInNumber = "555.013"; }, P::kLength,
       F::kDialInNumber, 0, 0},
      {"sixteen digits", [](BannerBoard& b) { b.dialInNumber = "+1234.5678.9012.3456"; },
       P::kLength, F::kDialInNumber, 0, 0},
      {"no number", [](BannerBoard& b) { b.dialInNumber = ""; }, P::kLength, F::kDialInNumber, 0,
       0},
      {"a letter among the digits", [](BannerBoard& b) { b.dialInNumber = "313.555.O137"; },
       P::kNotADigit, F::kDialInNumber, 0, 0},
      {"a group join first", [](BannerBoard& b) { b.dialInNumber = ".313.555.0137"; },
       P::kNotADigit, F::kDialInNumber, 0, 0},
      {"a group join last", [](BannerBoard& b) { b.dialInNumber = "313.555.0137."; }, P::kNotADigit,
       F::kDialInNumber, 0, 0},
      {"two joins in a row", [](BannerBoard& b) { b.dialInNumber = "313..555.0137"; },
       P::kNotADigit, F::kDialInNumber, 0, 0},
      {"a join after the plus", [](BannerBoard& b) { b.dialInNumber = "+.313.555.0137"; },
       P::kNotADigit, F::kDialInNumber, 0, 0},
      {"a plus inside", [](BannerBoard& b) { b.dialInNumber = "313.+555.0137"; }, P::kNotADigit,
       F::kDialInNumber, 0, 0},
      {"a plus alone", [](BannerBoard& b) { b.dialInNumber = "+"; }, P::kNotADigit,
       F::kDialInNumber, 0, 0},
      {"a blank as the join", [](BannerBoard& b) { b.dialInNumber = "313 555 0137"; },
       P::kNotADigit, F::kDialInNumber, 0, 0},
      // Fifteen sevens and eights spell out to 90 characters; row 17 holds 70.
      {"row 17 too long", [](BannerBoard& b) { b.dialInNumber = "+777.888.777.888.777"; },
       P::kPastTheLine, F::kDialInNumber, 0, 17},
      {"zeros as words too long for row 17",
       [](BannerBoard& b) {
         b.dialInNumber = "+100.000.000.000.000";
         b.zeroAsLetterO = false;
       },
       P::kPastTheLine, F::kDialInNumber, 0, 17},
      {"no software", [](BannerBoard& b) { b.software = ""; }, P::kLength, F::kSoftware, 0, 0},
      {"software with a blank last", [](BannerBoard& b) { b.software = "Wirestem "; },
       P::kBlankAtEnd, F::kSoftware, 0, 0},
      {"group 6 with DEL", [](BannerBoard& b) { b.groupNames[5] = "Cobalt\x7f"; },
       P::kControlCharacter, F::kGroupName, 5, 0},
      {"group 1 without a tag", [](BannerBoard& b) { b.groupTags[0] = ""; }, P::kLength,
       F::kGroupTag, 0, 0},
      {"group 4 with a tag", [](BannerBoard& b) { b.groupTags[3] = "FEN"; }, P::kLength,
       F::kGroupTag, 3, 0},
      {"rule line of 2", [](BannerBoard& b) { b.ruleLines[1] = "LD"; }, P::kLength, F::kRuleLine, 1,
       0},
      {"rule line with a tab", [](BannerBoard& b) { b.ruleLines[0] = "New\tUser"; },
       P::kControlCharacter, F::kRuleLine, 0, 0},
      // Row 14 is centred about column 37.5: 74 characters reach column 1, 75 would start at 0.
      {"row 14 of 75", [](BannerBoard& b) { b.ruleLines[1] = kLong75.c_str(); }, P::kPastTheLine,
       F::kRuleLine, 1, 14},
      {"group 6 of 60 on row 11", [](BannerBoard& b) { b.groupNames[5] = kGroup60.c_str(); },
       P::kPastTheLine, F::kGroupName, 5, 11},
      // Group 1 stands on rows 7 and 12; row 12 is the first to overflow, and of its texts
      // the network name grew most.
      {"row 12 too long",
       [](BannerBoard& b) {
         b.groupNames[0] = "Quaverlingtons";
         b.networkName = "Tidal Wave Relay Network X";
       },
       P::kPastTheLine, F::kNetworkName, 0, 12},
  };
  for (const BadBoard& c : cases) {
    BannerBoard board = kBuiltInBoard;
    c.spoil(board);
    const BoardCheck check = CheckBannerBoard(board);
    EXPECT_EQ(check.problem, c.problem) << c.name;
    EXPECT_EQ(check.field, c.field) << c.name;
    EXPECT_EQ(check.index, c.index) << c.name;
    EXPECT_EQ(check.row, c.row) << c.name;
  }
}

TEST(CheckBannerBoard, PassesTheBuiltInBoardAndTextsAtTheirLimits) {
  EXPECT_EQ(CheckBannerBoard(kBuiltInBoard).problem, BoardProblem::kNone);
  BannerBoard board = kBuiltInBoard;
  board.name = kName40.c_str();
  board.ruleLines[1] = kLong74.c_str();
  board.dialInNumber = "000.000.0000";
  board.groupNames[4] = "Oxl\xFE";  // a glyph above 7Eh is no control character
  EXPECT_EQ(CheckBannerBoard(board).problem, BoardProblem::kNone);
}

// Seven digits to fifteen, one group or fifteen, up to the longest spelled form row 17 holds.
TEST(CheckBannerBoard, TakesNumbersUpToTheLongestRowSeventeenHolds) {
  EXPECT_EQ(LongestSpelledNumber(), 70);
  const struct {
    const char* number;
    bool zeroAsLetterO;
    uint8_t spelledLength;
    BoardProblem problem;
  } cases[] = {
      {"5550199", true, 30, BoardProblem::kNone},
      {"+1.2.1.2.1.2.1.2.1.2.1.2.1.2.1", true, 60, BoardProblem::kNone},
      {"+44.20.7946.0958.133", true, 70, BoardProblem::kNone},
      {"+44.20.7946.0958.433", true, 71, BoardProblem::kPastTheLine},
      // A zero as a word is four letters long, not one.
      {"+44.20.7946.0958.1", false, 64, BoardProblem::kNone},
      {"+44.20.7946.0958.133", false, 76, BoardProblem::kPastTheLine},
  };
  for (const auto& c : cases) {
    BannerBoard board = kBuiltInBoard;
    board.dialInNumber = c.number;
    board.zeroAsLetterO = c.zeroAsLetterO;
    char spelled[kMaxSpelledNumberLength];
    EXPECT_EQ(SpellNumber(board, spelled), c.spelledLength) << c.number;
    EXPECT_EQ(CheckBannerBoard(board).problem, c.problem) << c.number;
  }
}

// The host checks its board before the start; a board that breaks a limit never reaches the
// core, which stops on one in a build with assertions instead of showing it.
TEST(StartBannerAdDeathTest, StopsOnABoardThatFailsTheCheck) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are off in this build";
#else
  BannerBoard bad = kBuiltInBoard;
  bad.name = kName41.c_str();
  EXPECT_DEATH(
      {
        HeadlessHost host;
        BannerAd ad;
        StartBannerAd(ad, host, nullptr, bad);
      },
      "");
#endif
}

}  // namespace
