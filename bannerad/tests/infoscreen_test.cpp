#include "bannerad/infoscreen.h"

#include <gtest/gtest.h>

#include <string>

#include "bannerad/board_check.h"
#include "bannerad/console.h"
#include "bannerad/host.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "bannerad/tests/screen.h"

using namespace bannerad;

namespace {

// Row 15 whatever the password: columns 1-26 white, 27 light blue, 28-43 dark grey, and the
// password or its mask with the trailing blank light blue.
std::string Row15Colours() {
  return Spans({{'W', {1, 26}}, {'B', {27, 27}}, {'G', {28, 43}}, {'B', {44, 51}}});
}

struct RowCase {
  int row;
  int first;            // first visible column
  std::string text;     // from the first column on, a trailing blank included
  std::string colours;  // W/B/G for columns 1..the last one written
};

const std::string S = "\xFE";
// A password of the right form that no build carries: the board sets its own at start-up.
const char* const kPassword = "ZEPHYRS";

const RowCase kRows[] = {
    {3, 30, "Gloamwardhollow ",
     Spans({{'W', {1, 30}}, {'B', {31, 31}}, {'G', {32, 42}}, {'B', {43, 43}}, {'W', {44, 45}}})},
    {4, 16, "Wirestem 2.4 " + S + " 144OO/288OO " + S + " O-3 Days Warez",
     Spans({{'W', {1, 16}},
            {'B', {17, 17}},
            {'G', {18, 28}},
            {'W', {29, 29}},
            {'G', {30, 42}},
            {'W', {43, 43}},
            {'G', {44, 56}},
            {'B', {57, 57}},
            {'W', {58, 58}}})},
    {5, 10, "IBM Support " + S + " Super NES/Genesis Support " + S + " HPAVC Support",
     Spans({{'W', {1, 10}},
            {'B', {11, 11}},
            {'G', {12, 21}},
            {'W', {22, 22}},
            {'G', {23, 49}},
            {'W', {50, 50}},
            {'G', {51, 62}},
            {'B', {63, 63}},
            {'W', {64, 64}}})},
    {7, 26, "Quaver[QVR] Memberboard",
     Spans({{'W', {1, 26}},
            {'B', {27, 27}},
            {'G', {28, 31}},
            {'W', {32, 32}},
            {'B', {33, 35}},
            {'W', {36, 36}},
            {'G', {37, 46}},
            {'B', {47, 47}},
            {'W', {48, 48}}})},
    {8, 25, "Nightoak [NOK] Courier HQ",
     Spans({{'W', {1, 25}},
            {'B', {26, 26}},
            {'G', {27, 33}},
            {'W', {34, 34}},
            {'B', {35, 37}},
            {'W', {38, 38}},
            {'G', {39, 47}},
            {'B', {48, 48}},
            {'W', {49, 49}}})},
    {9, 23, "Brasslantern [BRL] Memberboard ",
     Spans({{'W', {1, 23}},
            {'B', {24, 24}},
            {'G', {25, 35}},
            {'W', {36, 36}},
            {'B', {37, 39}},
            {'W', {40, 40}},
            {'G', {41, 50}},
            {'B', {51, 51}},
            {'W', {52, 53}}})},
    {10, 20, "Fenn Memberboard " + S + " Oxl Distro Site",
     Spans({{'W', {1, 20}},
            {'B', {21, 21}},
            {'G', {22, 36}},
            {'W', {37, 37}},
            {'G', {38, 38}},
            {'B', {39, 41}},
            {'G', {42, 51}},
            {'B', {52, 52}},
            {'W', {53, 53}}})},
    {11, 18, "Cobalt Weavers Guild [CWG] Western USHQ ",
     Spans({{'W', {1, 18}},
            {'B', {19, 19}},
            {'G', {20, 38}},
            {'W', {39, 39}},
            {'B', {40, 42}},
            {'W', {43, 43}},
            {'G', {44, 54}},
            {'B', {55, 55}},
            {'W', {56, 57}}})},
    {12, 12, "Lanternfish Coop [LFC] Net " + S + " Quaver Net " + S + " Tidal Net",
     Spans({{'W', {1, 12}},
            {'B', {13, 13}},
            {'G', {14, 28}},
            {'W', {29, 29}},
            {'B', {30, 32}},
            {'W', {33, 33}},
            {'G', {34, 38}},
            {'W', {39, 39}},
            {'G', {40, 51}},
            {'W', {52, 52}},
            {'G', {53, 60}},
            {'B', {61, 61}},
            {'W', {62, 62}}})},
    {13, 17, "New User Voting/New User Password ENFORCED ",
     Spans({{'W', {1, 17}}, {'B', {18, 18}}, {'G', {19, 56}}, {'B', {57, 57}}, {'W', {58, 59}}})},
    {14, 19, "LD Callers/Artists/Traders all welcome",
     Spans({{'W', {1, 19}}, {'B', {20, 20}}, {'G', {21, 54}}, {'B', {55, 55}}, {'W', {56, 56}}})},
    {15, 26, std::string("New User Password ") + kPassword + " ", Row15Colours()},
};

// Row 17: the spelled number, dark grey with white dots and light blue ends.
RowCase SpelledNumberRow(
    const std::string& number = "three.one.three/five.five.five\\o.one.three.seven",
    int first = 12) {
  std::string colours = Spans({{'W', {1, first + 1}}, {'B', {first + 2, first + 2}}});
  for (size_t i = 1; i + 1 < number.size(); ++i) colours += number[i] == '.' ? 'W' : 'G';
  colours += "BBW";
  return {17, first, S + " " + number + " " + S, colours};
}

// The row's text from its first column, its colours from column 1, and blanks in
// StartAttribute after it; every cell on the background found at start.
void ExpectRow(const RowCase& r, uint8_t background) {
  const int last = static_cast<int>(r.colours.size());
  ASSERT_EQ(r.first + static_cast<int>(r.text.size()) - 1, last) << "row " << r.row;
  EXPECT_EQ(RowText(r.row, 1, r.first - 1), std::string(r.first - 1, ' ')) << "row " << r.row;
  EXPECT_EQ(RowText(r.row, r.first, last), r.text) << "row " << r.row;
  EXPECT_EQ(RowColours(r.row, 1, last), r.colours) << "row " << r.row;
  for (int c = 1; c <= last; ++c)
    ASSERT_EQ(CellAt(c, r.row).attribute & 0xF0, background) << "row " << r.row << " col " << c;
  for (int c = last + 1; c <= 80; ++c) {
    ASSERT_EQ(CellAt(c, r.row).character, ' ') << "row " << r.row << " col " << c;
    ASSERT_EQ(CellAt(c, r.row).attribute, StartAttribute()) << "row " << r.row << " col " << c;
  }
}

class InfoScreenTest : public ::testing::TestWithParam<uint8_t> {
 protected:
  void SetUp() override {
    ConsoleStart(host_);
    PaintInfoScreen(kBuiltInBoard, kPassword);
  }
  uint8_t Background() const { return GetParam() & 0x70; }
  HeadlessHost host_{{80, 25, GetParam()}};
};

TEST_P(InfoScreenTest, EveryLineHasItsTextColumnsAndColours) {
  std::vector<RowCase> rows(std::begin(kRows), std::end(kRows));
  rows.push_back(SpelledNumberRow());
  for (const RowCase& r : rows) ExpectRow(r, Background());
}

TEST_P(InfoScreenTest, LeavesTheOtherRowsAsClearedAndTheWindowOpen) {
  for (int row : {1, 2, 6, 16, 19, 20, 21, 22, 23, 24, 25})
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(CellAt(c, row).character, ' ') << "row " << row << " col " << c;
      ASSERT_EQ(CellAt(c, row).attribute, StartAttribute()) << "row " << row << " col " << c;
    }
  const uint8_t lightBlue = Background() | kLightBlue;
  EXPECT_EQ(RowText(18, 1, 80),
            std::string(23, ' ') + "[" + std::string(27, ' ') + "]" + std::string(28, ' '));
  EXPECT_EQ(CellAt(24, 18).attribute, lightBlue);
  EXPECT_EQ(CellAt(52, 18).attribute, lightBlue);
  for (int c = 1; c <= 80; ++c)
    if (c != 24 && c != 52) {
      ASSERT_EQ(CellAt(c, 18).attribute, StartAttribute()) << c;
    }
  EXPECT_EQ(CursorColumn(), 53);
  EXPECT_EQ(CursorRow(), 18);
  EXPECT_FALSE(ProgramEnded());
}

struct PasswordCase {
  const char* given;
  const char* shown;
};

// Only 7 capital letters reach the screen; anything else, which could shift the columns or
// carry control bytes to a caller's terminal, shows as the mask in the same cells.
TEST_P(InfoScreenTest, Row15ShowsAShowablePasswordAndTheMaskForAnythingElse) {
  const PasswordCase cases[] = {
      {"ZEPHYRS", "ZEPHYRS"}, {"AAAAAAZ", "AAAAAAZ"},    {nullptr, "*******"},
      {"", "*******"},        {"ZEPHYR", "*******"},     {"ZEPHYRSS", "*******"},
      {"zephyrs", "*******"}, {"ZEPHYR5", "*******"},    {"@ZEPHYR", "*******"},
      {"ZEPHYR[", "*******"}, {"ZEP\x1b[2J", "*******"}, {"ZEPHY\xC3\x89", "*******"},
      {"ZEPH RS", "*******"},
  };
  for (const PasswordCase& c : cases) {
    const std::string name = c.given == nullptr ? "null" : "'" + std::string(c.given) + "'";
    EXPECT_EQ(IsShowablePassword(c.given), std::string(c.given ? c.given : "") == c.shown) << name;
    ConsoleStart(host_);
    PaintInfoScreen(kBuiltInBoard, c.given);
    EXPECT_EQ(RowText(15, 1, 80),
              std::string(25, ' ') + "New User Password " + c.shown + std::string(30, ' '))
        << name;
    EXPECT_EQ(RowColours(15, 1, 51), Row15Colours()) << name;
    for (int col = 1; col <= 51; ++col)
      ASSERT_EQ(CellAt(col, 15).attribute & 0xF0, Background()) << name << " col " << col;
    for (int col = 52; col <= 80; ++col)
      ASSERT_EQ(CellAt(col, 15).attribute, StartAttribute()) << name << " col " << col;
    EXPECT_EQ(CursorColumn(), 53) << name;
    EXPECT_EQ(CursorRow(), 18) << name;
  }
}

// A board whose texts have other lengths: a 9- or a 20-character name on row 3, a longer first
// group on rows 7 and 12, a shorter network and a number whose spelled form is 46 characters.
// Each line keeps its built-in centre (the first column moves by half the difference in
// length, rounded down) and FadeStyle colours it from its new ends.
TEST(InfoScreen, LinesOfOtherLengthsKeepTheirCentreAndTheirColours) {
  struct NameCase {
    const char* name;
    RowCase row3;
  };
  const NameCase names[] = {
      {"Fernhaven",
       {3, 33, "Fernhaven ",
        Spans(
            {{'W', {1, 33}}, {'B', {34, 34}}, {'G', {35, 39}}, {'B', {40, 40}}, {'W', {41, 42}}})}},
      {"Copperkettle Commons",
       {3, 27, "Copperkettle Commons ",
        Spans(
            {{'W', {1, 27}}, {'B', {28, 28}}, {'G', {29, 44}}, {'B', {45, 45}}, {'W', {46, 47}}})}},
  };
  const RowCase others[] = {
      {7, 24, "Quaverling[QVR] Memberboard",
       Spans({{'W', {1, 24}},
              {'B', {25, 25}},
              {'G', {26, 33}},
              {'W', {34, 34}},
              {'B', {35, 37}},
              {'W', {38, 38}},
              {'G', {39, 48}},
              {'B', {49, 49}},
              {'W', {50, 50}}})},
      {12, 10, "Lanternfish Coop [LFC] Net " + S + " Quaverling Net " + S + " Tide Net",
       Spans({{'W', {1, 10}},
              {'B', {11, 11}},
              {'G', {12, 26}},
              {'W', {27, 27}},
              {'B', {28, 30}},
              {'W', {31, 31}},
              {'G', {32, 36}},
              {'W', {37, 37}},
              {'G', {38, 53}},
              {'W', {54, 54}},
              {'G', {55, 61}},
              {'B', {62, 62}},
              {'W', {63, 63}}})},
      SpelledNumberRow("nine.eight.seven/six.five.four\\three.two.one.o", 13),
  };
  for (const NameCase& n : names) {
    BannerBoard board = kBuiltInBoard;
    board.name = n.name;
    board.groupNames[0] = "Quaverling";
    board.networkName = "Tide";
    board.dialInNumber = "987.654.3210";
    ASSERT_EQ(CheckBannerBoard(board).problem, BoardProblem::kNone) << n.name;
    HeadlessHost host({80, 25, 0x17});
    ConsoleStart(host);
    PaintInfoScreen(board, nullptr);
    ExpectRow(n.row3, 0x10);
    for (const RowCase& r : others) ExpectRow(r, 0x10);
    EXPECT_EQ(CursorColumn(), 53) << n.name;
    EXPECT_EQ(CursorRow(), 18) << n.name;
  }
}

// Grey on black as a shell leaves it, and light grey on blue: the ad draws on what it finds.
INSTANTIATE_TEST_SUITE_P(StartAttributes, InfoScreenTest, ::testing::Values(0x07, 0x17),
                         [](const ::testing::TestParamInfo<uint8_t>& info) {
                           return info.param == 0x07 ? std::string("GreyOnBlack")
                                                     : std::string("GreyOnBlue");
                         });

}  // namespace
