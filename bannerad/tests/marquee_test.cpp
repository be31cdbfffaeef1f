#include "bannerad/marquee.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bannerad/bannerad.h"
#include "bannerad/console.h"
#include "bannerad/host.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "bannerad/tests/screen.h"

using namespace bannerad;

namespace {

// The ring as a reader sees it, and its colours: G dark grey, B light blue, W white.
const std::string kRingText = "Call Gloamwardhollow right now at 313.555.O137 ... ";
const std::string kRingColours = std::string(34, 'G') + "BBBWBBBWBBBB" + "B" + "GGGG";

std::string WindowOf(const std::string& ring, int k) {
  std::string window;
  for (int j = 0; j < 27; ++j) window += ring[(k + j) % ring.size()];
  return window;
}

struct Snapshot {
  std::string text;
  std::string colours;
  std::string screenOutsideWindow;
  int column, row;
};

// Runs the ad for the given frames and notes the screen at every delay.
std::vector<Snapshot> RunFrames(int frames, HeadlessHost& host,
                                const BannerBoard& board = kBuiltInBoard) {
  std::vector<Snapshot> shots;
  host.OnShow([&](uint64_t) {
    std::string outside;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (r != 18 || c < 25 || c > 51) {
          outside += static_cast<char>(CellAt(c, r).character);
          outside += static_cast<char>(CellAt(c, r).attribute);
        }
    shots.push_back(
        {RowText(18, 25, 51), RowColours(18, 25, 51), outside, CursorColumn(), CursorRow()});
  });
  static BannerAd ad;
  StartBannerAd(ad, host, nullptr, board);
  uint16_t delayMs = 0;
  for (int i = 0; i < frames && RunStep(ad, delayMs); ++i) host.Present(delayMs);
  return shots;
}

TEST(MarqueeRing, Reads51CharactersInTheirColourClasses) {
  HeadlessHost host;
  BannerAd ad;
  StartBannerAd(ad, host, nullptr);
  const MarqueeState& marquee = ad.marquee;
  ASSERT_EQ(marquee.ringLength, 51);
  std::string text, colours;
  for (int i = 0; i < marquee.ringLength; ++i) {
    text += marquee.ring[i].character;
    colours += ColourLetter(marquee.ring[i].colour);
  }
  EXPECT_EQ(text, kRingText);
  EXPECT_EQ(colours, kRingColours);
}

struct FrameCase {
  int k;
  std::string text;
  std::string colours;
};

TEST(Marquee, FramesShowTheirRingPositionsInColour) {
  const FrameCase cases[] = {
      {0, "Call Gloamwardhollow right ", std::string(27, 'G')},
      {8, "amwardhollow right now at 3", std::string(26, 'G') + "B"},
      {21, "right now at 313.555.O137 .", std::string(13, 'G') + "BBBWBBBWBBBBBG"},
      {33, " 313.555.O137 ... Call Gloa", "GBBBWBBBWBBBBB" + std::string(13, 'G')},
      {37, ".555.O137 ... Call Gloamwar", "WBBBWBBBBB" + std::string(17, 'G')},
      {46, " ... Call Gloamwardhollow r", "B" + std::string(26, 'G')},
      {50, " Call Gloamwardhollow right", std::string(27, 'G')},
  };
  HeadlessHost host;
  const std::vector<Snapshot> shots = RunFrames(51, host);
  ASSERT_EQ(shots.size(), 51u);
  for (const FrameCase& c : cases) {
    EXPECT_EQ(shots[c.k].text, c.text) << "frame " << c.k;
    EXPECT_EQ(shots[c.k].colours, c.colours) << "frame " << c.k;
  }
}

TEST(Marquee, CyclesEvery51FramesInsideTheWindowOnly) {
  HeadlessHost host;
  const std::vector<Snapshot> shots = RunFrames(103, host);
  ASSERT_EQ(shots.size(), 103u);
  for (int i = 0; i < 103; ++i) {
    EXPECT_EQ(shots[i].text, WindowOf(kRingText, i)) << "frame " << i;
    EXPECT_EQ(shots[i].colours, WindowOf(kRingColours, i)) << "frame " << i;
    EXPECT_EQ(shots[i].screenOutsideWindow, shots[0].screenOutsideWindow) << "frame " << i;
    EXPECT_EQ(shots[i].column, 52) << "frame " << i;
    EXPECT_EQ(shots[i].row, 18) << "frame " << i;
  }
  EXPECT_EQ(host.NowMs(), 103u * kMarqueeStepMs);
  EXPECT_FALSE(ProgramEnded());
}

// The ring is as long as its texts: a shorter or longer name makes a shorter or longer cycle
// through the same 27-column window, with the same colour classes.
TEST(Marquee, CyclesThroughARingAsLongAsTheBoardsName) {
  const char* const names[] = {"Fernhaven", "Copperkettle Commons"};
  for (const char* name : names) {
    BannerBoard board = kBuiltInBoard;
    board.name = name;
    board.dialInNumber = "987.654.3210";
    const std::string ring = "Call " + std::string(name) + " right now at 987.654.321O ... ";
    const std::string colours =
        std::string(5 + std::string(name).size() + 14, 'G') + "BBBWBBBWBBBB" + "B" + "GGGG";
    ASSERT_EQ(ring.size(), colours.size());
    const int frames = 2 * static_cast<int>(ring.size()) + 1;
    HeadlessHost host;
    const std::vector<Snapshot> shots = RunFrames(frames, host, board);
    ASSERT_EQ(shots.size(), static_cast<size_t>(frames)) << name;
    for (int i = 0; i < frames; ++i) {
      EXPECT_EQ(shots[i].text, WindowOf(ring, i)) << name << ", frame " << i;
      EXPECT_EQ(shots[i].colours, WindowOf(colours, i)) << name << ", frame " << i;
      EXPECT_EQ(shots[i].screenOutsideWindow, shots[0].screenOutsideWindow) << name << ", " << i;
    }
    EXPECT_EQ(shots[ring.size()].text, shots[0].text) << name;
  }
}

// A break pressed during the K-th delay ends the program at the end of frame K's first run:
// the sign follows that run in its colour, and the rest of the window still shows frame K-1.
struct BreakCase {
  int k;
  int signColumn;
  char signColour;
};

TEST(Marquee, BreakEndsAfterTheFirstRunOfTheNextFrame) {
  const BreakCase cases[] = {
      {1, 52, 'G'},   // the first run fills the window: "^" on the "]", "C" beyond it
      {21, 38, 'G'},  // "right now at " then the sign
      {34, 28, 'B'},  // "313"
      {37, 26, 'W'},  // the single white "."
      {46, 26, 'B'},  // the light blue blank
      {51, 52, 'G'},  // back at frame 0
  };
  for (const BreakCase& c : cases) {
    HeadlessHost host({80, 25, 0x07}, c.k);
    host.TypeKey();
    RunFrames(c.k + 5, host);
    ASSERT_TRUE(host.Ended()) << "K " << c.k;
    EXPECT_EQ(host.Status(), 255);
    EXPECT_EQ(host.Delays(), static_cast<uint32_t>(c.k)) << "K " << c.k;
    EXPECT_EQ(host.KeysWaiting(), 0);

    std::string expected = WindowOf(kRingText, c.k - 1) + "] ";
    std::string colours = WindowOf(kRingColours, c.k - 1) + "BW";
    const int runLength = c.signColumn - 25;
    expected.replace(0, runLength, WindowOf(kRingText, c.k), 0, runLength);
    colours.replace(0, runLength, WindowOf(kRingColours, c.k), 0, runLength);
    expected.replace(runLength, 2, "^C");
    colours.replace(runLength, 2, std::string(2, c.signColour));
    EXPECT_EQ(RowText(18, 25, 53), expected) << "K " << c.k;
    // Column 53 was a blank in StartAttribute: its colour is set by the sign only.
    EXPECT_EQ(RowColours(18, 25, 53).substr(0, runLength + 2), colours.substr(0, runLength + 2))
        << "K " << c.k;
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 19);
  }
}

}  // namespace
