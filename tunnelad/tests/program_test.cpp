// The program on the headless host, a pass or a step at a time: the keys between polls, Esc,
// the speed's bounds, the retraces of a pass and the pixels each part of the ad keeps to.
#include <cstring>
#include <memory>

#include "tunnelad/host.h"
#include "tunnelad/tests/screen_fixture.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {

namespace {

class ProgramTest : public ::testing::Test {
 protected:
  void Start(uint32_t clock = kNoon) {
    host = HeadlessHost(clock);
    ASSERT_TRUE(StartTunnelAd(*ad, host));
  }
  HeadlessHost host;
  std::unique_ptr<TunnelAd> ad = std::make_unique<TunnelAd>();
};

TEST_F(ProgramTest, SpeedStaysWithinItsBounds) {
  Start();
  for (int i = 0; i < 12; ++i) host.Keys().Push(CharKey(i % 2 ? '+' : '='));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(host.Pass(*ad));
  EXPECT_EQ(ad->control.speed, 15);
  ASSERT_TRUE(host.Pass(*ad));
  ASSERT_TRUE(host.Pass(*ad));
  EXPECT_EQ(ad->control.speed, 15);
  for (int i = 0; i < 16; ++i) host.Keys().Push(CharKey('-'));
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(host.Pass(*ad));
  EXPECT_EQ(ad->control.speed, 1);
}

TEST_F(ProgramTest, KeysTypedBetweenPollsActOnePerPass) {
  Start();
  host.Keys().Push(ScanKey(kScanUp));
  host.Keys().Push(CharKey('+'));
  host.Keys().Push(ScanKey(kScanDown));
  uint8_t phase = ad->tunnel.phase;
  ASSERT_TRUE(host.Pass(*ad));
  EXPECT_EQ(ad->tunnel.phase, uint8_t(phase + 5)) << "Up takes effect in the pass that reads it";
  EXPECT_EQ(ad->control.speed, 5);
  ASSERT_TRUE(host.Pass(*ad));
  EXPECT_EQ(ad->tunnel.phase, uint8_t(phase + 11));
  ASSERT_TRUE(host.Pass(*ad));
  EXPECT_EQ(ad->tunnel.phase, uint8_t(phase + 5));
  EXPECT_EQ(host.Keys().Size(), 0);
}

TEST_F(ProgramTest, EscEndsBeforeTheTunnelMoves) {
  Start();
  ASSERT_TRUE(host.Pass(*ad));
  uint8_t phase = ad->tunnel.phase;
  uint64_t retraces = host.Retraces();
  host.Keys().Push(CharKey(kKeyEsc));
  host.Keys().Push(CharKey('+'));
  EXPECT_FALSE(host.Pass(*ad));
  EXPECT_TRUE(host.Ended());
  EXPECT_EQ(ad->tunnel.phase, phase);
  EXPECT_EQ(host.Retraces(), retraces);
  EXPECT_EQ(ad->control.speed, 5);
}

TEST_F(ProgramTest, ThreeRetraceWaitsAPass) {
  Start();
  EXPECT_EQ(host.Retraces(), 0u);
  for (int i = 0; i < 10; ++i) host.Pass(*ad);
  EXPECT_EQ(host.Retraces(), 30u);
}

TEST_F(ProgramTest, StartUpLeavesAClearScratchRowAndSampledLetters) {
  Start();
  for (int16_t y = 0; y < 8; ++y)
    for (int16_t x = 0; x < kScreenWidth; ++x) ASSERT_EQ(GetPixel(x, y), 0) << x << "," << y;
  EXPECT_EQ(ad->letters.messageIndex, 1);
  int points = 0;
  for (const LetterSlot& slot : ad->letters.slots) points += slot.count;
  EXPECT_GT(points, 100) << "message 1's letters are in the slots";
  for (int16_t y = 191; y < 200; ++y)
    for (int16_t x = 0; x < kScreenWidth; ++x) ASSERT_EQ(GetPixel(x, y), 255);
}

TEST_F(ProgramTest, EachPartKeepsToItsOwnPixels) {
  Start();
  // The title's and the number's glyph pixels, and the strip, as drawn at start-up.
  auto titles = std::make_unique<uint8_t[]>(kScreenPixels);
  std::memcpy(titles.get(), ScreenPixels(), kScreenPixels);
  for (int pass = 0; pass < 600; ++pass) {
    if (pass == 100) host.Keys().Push(ScanKey(kScanUp));
    if (pass == 300)
      for (int i = 0; i < 9; ++i) host.Keys().Push(CharKey('+'));
    ASSERT_TRUE(host.Pass(*ad));
    if (pass % 50 != 49) continue;
    for (int i = 0; i < kScreenPixels; ++i) {
      int y = i / kScreenWidth;
      if (titles[i] == 210) {
        ASSERT_EQ(ScreenPixels()[i], 210) << "pass " << pass << " pixel " << i;
      }
      if (y >= 191) {
        ASSERT_TRUE(ScreenPixels()[i] == 255 || ScreenPixels()[i] == 240);
      }
    }
  }
}

TEST_F(ProgramTest, StepsNeverWaitAndABlockingPassFinishesThePassUnderWay) {
  Start();
  uint8_t phase = ad->tunnel.phase;
  ASSERT_TRUE(RunStep(*ad));
  EXPECT_EQ(ad->tunnel.phase, uint8_t(phase - 5)) << "the first step moves the tunnel";
  EXPECT_EQ(ad->letters.slots[0].angle, 0) << "and leaves the letters for the second";
  ASSERT_TRUE(RunStep(*ad));
  EXPECT_EQ(ad->letters.slots[0].angle, 1);
  EXPECT_EQ(ad->scroller.feedColumn, 0) << "the credit line moves in the third";
  EXPECT_EQ(host.Retraces(), 0u);
  ASSERT_TRUE(host.Pass(*ad));  // only the third step is left of this pass
  EXPECT_EQ(ad->scroller.feedColumn, 1);
  EXPECT_EQ(ad->tunnel.phase, uint8_t(phase - 5));
  EXPECT_EQ(host.Retraces(), 1u);

  host.Keys().Push(CharKey(kKeyEsc));
  host.Keys().Push(CharKey('+'));
  EXPECT_FALSE(RunStep(*ad));
  EXPECT_TRUE(host.Ended());
  EXPECT_FALSE(RunStep(*ad)) << "the program has ended";
  EXPECT_FALSE(host.Pass(*ad));
  EXPECT_EQ(host.Keys().Size(), 1) << "no key is polled after the end";
  EXPECT_EQ(ad->tunnel.phase, uint8_t(phase - 5));
  EXPECT_EQ(host.Retraces(), 1u);
}

}  // namespace

}  // namespace tunnelad
