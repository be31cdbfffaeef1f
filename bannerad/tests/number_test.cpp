// Dial-in numbers of any board, from the board file to the screen: the sysop's grouping
// becomes the marquee's groups joined by dots and the spelled-out row's words, laid out about
// row 17's built-in centre, with zeros as the letter O or as zeros.
#include <gtest/gtest.h>

#include <string>

#include "bannerad/bannerad.h"
#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "bannerad/tests/edited_section.h"
#include "bannerad/tests/screen.h"
#include "boardfile/board_file.h"

using namespace bannerad;

namespace {

constexpr char kSquare = '\xFE';

struct NumberCase {
  const char* written;  // as the board file has it
  bool zerosAsO;
  // The ring: "Call Gloamwardhollow right now at ", the number, " ... ".
  std::string marquee;
  std::string marqueeColours;  // of the number alone: B light blue, W white
  std::string spelled;
  int row17First;  // 12 + (52 - (spelled + 4)) / 2, rounded down
};

// Row 17's colours from column 1: white to the blank after the ■, the words dark grey with
// their dots white, both ends of the words and the blank after them light blue, the ■ white.
std::string Row17Colours(const NumberCase& c) {
  std::string colours(c.row17First + 1, 'W');
  for (size_t i = 0; i < c.spelled.size(); ++i)
    colours += i == 0 || i + 1 == c.spelled.size() ? 'B' : c.spelled[i] == '.' ? 'W' : 'G';
  return colours + "BW";
}

TEST(DialInNumber, ShowsTheSysopsGroupsInTheMarqueeAndInWords) {
  const NumberCase cases[] = {
      // Today's number, as the shipped boards write it and without any grouping.
      {"313-555-0137", true, "313.555.O137", "BBBWBBBWBBBB",
       "three.one.three/five.five.five\\o.one.three.seven", 12},
      {"3135550137", true, "313.555.O137", "BBBWBBBWBBBB",
       "three.one.three/five.five.five\\o.one.three.seven", 12},
      {"(313) 555/0137", false, "313.555.0137", "BBBWBBBWBBBB",
       "three.one.three/five.five.five\\zero.one.three.seven", 10},
      // Seven digits in two groups, the zero both ways.
      {"555-0199", true, "555.O199", "BBBWBBBB", "five.five.five/o.one.nine.nine", 21},
      {"555-0199", false, "555.0199", "BBBWBBBB", "five.five.five/zero.one.nine.nine", 19},
      // Seven digits in one group.
      {"5550199", true, "555O199", "BBBBBBB", "five.five.five.o.one.nine.nine", 21},
      // Fifteen digits in six groups after a '+': the joins alternate, and the line, longer
      // than the built-in one, starts left of it.
      {"+44 (0)20 7946 0958 11", true, "+44.O.2O.7946.O958.11", "WBBWBWBBWBBBBWBBBBWBB",
       "+four.four/o\\two.o/seven.nine.four.six\\o.nine.five.eight/one.one", 4},
  };
  for (const NumberCase& c : cases) {
    const std::string text = Edited(Edited("313-555-0137", c.written), "zeros_as_o = true",
                                    c.zerosAsO ? "zeros_as_o = true" : "zeros_as_o = false");
    const LoadedBannerBoard loaded(boardfile::BoardFile::Parse(text, "f.toml"));
    HeadlessHost host;
    static BannerAd ad;
    StartBannerAd(ad, host, nullptr, loaded.Board());

    const std::string ring = "Call Gloamwardhollow right now at " + c.marquee + " ... ";
    const std::string ringColours = std::string(34, 'G') + c.marqueeColours + "BGGGG";
    std::string shownRing, shownColours;
    for (int i = 0; i < ad.marquee.ringLength; ++i) {
      shownRing += ad.marquee.ring[i].character;
      shownColours += ColourLetter(ad.marquee.ring[i].colour);
    }
    EXPECT_EQ(shownRing, ring) << c.written;
    EXPECT_EQ(shownColours, ringColours) << c.written;

    const std::string row17 = std::string(1, kSquare) + " " + c.spelled + " " + kSquare;
    const int last = c.row17First + static_cast<int>(row17.size()) - 1;
    EXPECT_EQ(RowText(17, 1, 80),
              std::string(c.row17First - 1, ' ') + row17 + std::string(80 - last, ' '))
        << c.written;
    EXPECT_EQ(RowColours(17, 1, last), Row17Colours(c)) << c.written;

    // Through the window: the frame that starts at the number shows it in its colours.
    uint16_t delayMs = 0;
    for (int frame = 0; frame <= 34; ++frame) {
      ASSERT_TRUE(RunStep(ad, delayMs));
      host.Present(delayMs);
    }
    EXPECT_EQ(RowText(18, 25, 51), (ring + ring).substr(34, 27)) << c.written;
    EXPECT_EQ(RowColours(18, 25, 51), (ringColours + ringColours).substr(34, 27)) << c.written;
  }
}

}  // namespace
