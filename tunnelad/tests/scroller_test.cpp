#include "tunnelad/scroller.h"

#include <bit>
#include <memory>

#include "tunnelad/content.h"
#include "tunnelad/font.h"
#include "tunnelad/tests/screen_fixture.h"

namespace tunnelad {

namespace {

class ScrollerTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    BuildScrollText(*scroller, kBuiltInBoard);
    FillBox(0, 191, 319, 199, 255);
  }
  std::unique_ptr<Scroller> scroller = std::make_unique<Scroller>();
};

TEST_F(ScrollerTest, FeedsOneColumnAFrameAndPrintsEveryEighth) {
  for (int frame = 1; frame <= 40; ++frame) {
    StepScroller(*scroller);
    ASSERT_EQ(scroller->feedColumn, frame % 8) << "frame " << frame;
    ASSERT_EQ(scroller->scrollPos, 1 + frame / 8) << "frame " << frame;
  }
  EXPECT_EQ(host.Retraces(), 0u) << "the frame loop waits, never the step";
}

TEST_F(ScrollerTest, GlyphStandsUprightAndReadsLeftToRight) {
  // Frame 8 prints position 2, the "C" of "CALL", and feeds its column 0; by frame 15 all eight
  // columns are in, one pixel column each with a gap, the newest at x 317.
  ASSERT_EQ(scroller->scrollText.chars[1], 'C');
  for (int frame = 1; frame <= 15; ++frame) StepScroller(*scroller);
  for (int column = 0; column < 8; ++column)
    for (int row = 0; row < 8; ++row) {
      bool ink = kFont8x8['C'][row] & (0x80 >> column);
      int16_t x = int16_t(303 + 2 * column);
      ASSERT_EQ(GetPixel(x, int16_t(191 + row)), ink ? 240 : 255) << column << "," << row;
      ASSERT_EQ(GetPixel(int16_t(x + 1), int16_t(191 + row)), 255);
    }
}

TEST_F(ScrollerTest, InkOnlyInOddColumnsAndNeverOnTheEdges) {
  for (int frame = 0; frame < 700; ++frame) StepScroller(*scroller);
  int ink = 0;
  for (int16_t y = 191; y <= 199; ++y)
    for (int16_t x = 0; x < kScreenWidth; ++x) {
      int16_t p = GetPixel(x, y);
      ASSERT_TRUE(p == 240 || p == 255) << x << "," << y;
      if (p == 240) {
        ++ink;
        ASSERT_EQ(x % 2, 1) << x << "," << y;
        ASSERT_LT(x, 318);
        ASSERT_LT(y, 199);
      }
    }
  EXPECT_GT(ink, 100);
}

TEST_F(ScrollerTest, AnyScratchPixelCountsAsInk) {
  // A tunnel dot on the background of the scratch column shows in the strip.
  StepScroller(*scroller);  // feedColumn 1 of a blank cell
  PutPixel(2, 5, 17);
  StepScroller(*scroller);
  EXPECT_EQ(GetPixel(317, 196), 240);
  EXPECT_EQ(GetPixel(315, 196), 255);
}

TEST_F(ScrollerTest, WrapNeverPrintsPositionOne) {
  // Prints come every eighth frame: positions 2 to 281, then 282, which draws nothing, then the
  // wrap sets the position back to 1 and the next print is position 2 again.
  const int16_t kLength = kBuiltInBoard.scrollText.length;
  int expected = 2;
  for (int frame = 1; frame <= 2 * 2248 + 8; ++frame) {
    StepScroller(*scroller);
    if (frame % 8 != 0) continue;
    ASSERT_EQ(scroller->scrollPos, expected) << "frame " << frame;
    expected = expected == kLength + 1 ? 2 : expected + 1;
    if (frame == 2248 + 8) {
      EXPECT_EQ(scroller->scrollPos, 2) << "one pass is 2248 frames";
    }
  }
}

TEST_F(ScrollerTest, PrintPastTheEndLeavesTheCell) {
  const int16_t kLength = kBuiltInBoard.scrollText.length;
  scroller->scrollPos = kLength;
  scroller->feedColumn = 7;
  PlaceCursor(1, 1);
  SetInk(255);
  PrintText("\xDB", 1);  // whatever the cell held stays for the whole period
  StepScroller(*scroller);
  EXPECT_EQ(scroller->scrollPos, kLength + 1);
  int dots = 0;
  for (uint8_t row : kFont8x8[0xDB]) dots += std::popcount(row);
  EXPECT_EQ(CountPixels(0, 0, 7, 7, 255), dots);
  StepScroller(*scroller);
  EXPECT_EQ(scroller->scrollPos, 1) << "the wrap test comes first in the next frame";
}

}  // namespace

}  // namespace tunnelad
