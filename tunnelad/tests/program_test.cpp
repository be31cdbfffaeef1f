#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tunnelad/content.h"
#include "tunnelad/host.h"
#include "tunnelad/tests/screen_fixture.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {

namespace {

TEST(ContentTest, TextsHaveTheirFixedLengths) {
  const TunnelBoard& board = kBuiltInBoard;
  EXPECT_EQ(board.title.length, 25);
  EXPECT_STREQ(board.title.chars, "E l m - F o r g e   B B S");
  EXPECT_EQ(board.number.length, 18);

  const int16_t messageLengths[] = {12, 12, 11, 14, 12, 19, 7, 8, 12, 16, 14, 14, 17};
  ASSERT_EQ(board.messageCount, 13);
  for (int i = 0; i < board.messageCount; ++i) {
    EXPECT_EQ(board.messages[i].length, messageLengths[i]) << "message " << i + 1;
    EXPECT_EQ(int(std::strlen(board.messages[i].chars)), board.messages[i].length);
    EXPECT_EQ(board.messages[i].chars[0], ' ') << "message " << i + 1;
  }
  EXPECT_EQ(CheckTunnelBoard(board), BoardProblem{}) << "no message is the list's end mark";
  EXPECT_STREQ(board.messages[2].chars, "   SYSOP   ");
  EXPECT_STREQ(board.messages[4].chars, "  Co-SySop  ");
  EXPECT_STREQ(board.messages[9].chars, "  o-1O WAREZ    ");

  const int16_t pieceLengths[] = {38, 32, 25, 33, 21, 16, 31, 31, 54};
  ASSERT_EQ(kScrollPieceCount, 9);
  int total = 0;
  for (int i = 0; i < kScrollPieceCount; ++i) {
    EXPECT_EQ(kScrollPieces[i].length, pieceLengths[i]) << "piece " << i + 1;
    total += kScrollPieces[i].length;
  }
  EXPECT_EQ(total, board.scrollText.length);

  // The pieces joined in order.
  std::string text(board.scrollText.chars, size_t(board.scrollText.length));
  std::string joined;
  for (int i = 0; i < kScrollPieceCount; ++i)
    joined.append(kScrollPieces[i].chars, size_t(kScrollPieces[i].length));
  EXPECT_EQ(text, joined);
  EXPECT_EQ(text.size(), 281u);
  EXPECT_EQ(text[0], ' ');
  EXPECT_EQ(text.substr(273), "        ");
  EXPECT_NE(text.find('\xFA'), std::string::npos) << "the file operators are parted by a dot";
}

TEST(KeyTableTest, EachKeyActsOnTheControls) {
  using enum Direction;
  struct {
    TunnelControl before;
    KeyString key;
    TunnelControl after;
    bool ends;
  } cases[] = {
      {{kTowards, 5}, KeyString{}, {kTowards, 5}, false},
      {{kTowards, 5}, CharKey(27), {kTowards, 5}, true},
      {{kTowards, 5}, ScanKey(kScanDown), {kTowards, 5}, false},
      {{kTowards, 5}, ScanKey(kScanUp), {kAway, 5}, false},
      {{kAway, 5}, ScanKey(kScanDown), {kTowards, 5}, false},
      {{kAway, 5}, ScanKey(kScanLeft), {kAway, 5}, false},
      {{kAway, 5}, ScanKey(kScanRight), {kAway, 5}, false},
      {{kTowards, 5}, CharKey('+'), {kTowards, 6}, false},
      {{kTowards, 5}, CharKey('='), {kTowards, 6}, false},
      {{kTowards, 15}, CharKey('+'), {kTowards, 15}, false},
      {{kTowards, 15}, CharKey('='), {kTowards, 15}, false},
      {{kTowards, 5}, CharKey('-'), {kTowards, 4}, false},
      {{kTowards, 1}, CharKey('-'), {kTowards, 1}, false},
      {{kTowards, 5}, CharKey('x'), {kTowards, 5}, false},
      {{kTowards, 5}, CharKey(0), {kTowards, 5}, false},
      {{kTowards, 5}, ScanKey(27), {kTowards, 5}, false},
      {{kTowards, 5}, CharKey(kScanUp), {kTowards, 5}, false},
      {{kTowards, 5}, ScanKey('+'), {kTowards, 5}, false},
  };
  for (auto c : cases) {
    TunnelControl control = c.before;
    EXPECT_EQ(ApplyKey(control, c.key), c.ends) << int(c.key.length) << ":" << int(c.key.bytes[1]);
    EXPECT_EQ(control.direction, c.after.direction);
    EXPECT_EQ(control.speed, c.after.speed);
  }
}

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

// FNV-1a over the frame buffer and the palette.
uint64_t ScreenHash() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const uint8_t* p, int n) {
    for (int i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  mix(ScreenPixels(), kScreenPixels);
  mix(ScreenPalette(), kPaletteEntries * 3);
  return h;
}

// The keys of a scripted run: Up, two faster, Down, six slower.
void TypeScriptedKeys(KeyBuffer& keys, int pass) {
  if (pass == 40) keys.Push(ScanKey(kScanUp));
  if (pass == 90) {
    keys.Push(CharKey('+'));
    keys.Push(CharKey('='));
  }
  if (pass == 200) keys.Push(ScanKey(kScanDown));
  if (pass == 260)
    for (int i = 0; i < 6; ++i) keys.Push(CharKey('-'));
}

uint64_t RunScripted(uint32_t clock, int passes, TunnelAd* keep = nullptr) {
  HeadlessHost host(clock);
  auto owned = std::make_unique<TunnelAd>();
  TunnelAd* ad = keep ? keep : owned.get();
  EXPECT_TRUE(StartTunnelAd(*ad, host));
  for (int pass = 1; pass <= passes; ++pass) {
    TypeScriptedKeys(host.Keys(), pass);
    EXPECT_TRUE(host.Pass(*ad));
  }
  return ScreenHash();
}

TEST(EndToEndTest, ScriptedRunEndsWhereReckoned) {
  auto ad = std::make_unique<TunnelAd>();
  uint64_t hash = RunScripted(kNoon, 400, ad.get());
  // The phase moved -5 x 39, +5 x 50 (Up), +6, +7 x 109 (+, =), -7 x 60 (Down), -6-5-4-3-2-1
  // (six -) and -1 x 135: 248 in all.
  EXPECT_EQ(ad->tunnel.phase, 248);
  EXPECT_EQ(ad->control.direction, Direction::kTowards);
  EXPECT_EQ(ad->control.speed, 1);
  // 400 frames of the scroller: 50 characters printed, the 51st position now shown.
  EXPECT_EQ(ad->scroller.scrollPos, 51);
  EXPECT_EQ(ad->scroller.feedColumn, 0);
  // A 6 s hold (140 passes), 65 passes of stretch and switch, a 4 s hold, 65 more: the third
  // message is resting at 128 in its hold.
  EXPECT_EQ(ad->letters.messageIndex, 3);
  EXPECT_EQ(ad->letters.cycle.z, 128);
  EXPECT_FALSE(ad->letters.cycle.zooming);
  // Everything else on the screen, pinned after looking at the frame: any change to what the
  // ad draws shows here.
  EXPECT_EQ(hash, 0xa21602dd621ca820ull) << std::hex << hash;
}

TEST(EndToEndTest, SameRunSameScreen) {
  EXPECT_EQ(RunScripted(kNoon, 150), RunScripted(kNoon, 150));
  EXPECT_NE(RunScripted(kNoon, 150), RunScripted(kNoon, 151));
}

// How a host drives the passes: blocking, a pass at a time, or one RunStep for each retrace
// of its own clock.
enum class Drive { kBlocking, kTicked };

// What a host can see after each pass, and the clock as both the host and the ad last read it.
struct PassView {
  uint64_t screen;
  uint64_t retraces;
  uint32_t hostClock;
  float adClock;
};

struct ScriptedRun {
  std::vector<PassView> passes;
  std::vector<uint8_t> pixels, palette;  // at the end
};

ScriptedRun RunDriven(Drive drive, uint32_t clock, int passes) {
  HeadlessHost host(clock);
  auto ad = std::make_unique<TunnelAd>();
  EXPECT_TRUE(StartTunnelAd(*ad, host));
  ScriptedRun run;
  for (int pass = 1; pass <= passes; ++pass) {
    TypeScriptedKeys(host.Keys(), pass);
    if (drive == Drive::kBlocking) {
      EXPECT_TRUE(host.Pass(*ad));
    } else {
      for (int step = 0; step < 3; ++step) {
        EXPECT_TRUE(RunStep(*ad));
        host.Tick();
      }
    }
    run.passes.push_back(
        {ScreenHash(), host.Retraces(), host.NowHundredths(), ad->letters.cycle.lastClock});
  }
  run.pixels.assign(ScreenPixels(), ScreenPixels() + kScreenPixels);
  run.palette.assign(ScreenPalette(), ScreenPalette() + kPaletteEntries * 3);
  return run;
}

TEST(DrivingTest, TickedStepsShowWhatBlockingPassesShow) {
  // Across midnight, the keys of the script and the first message switch.
  uint32_t start;
  ASSERT_TRUE(ParseTimeOfDay("23:59:58.00", start));
  ScriptedRun blocking = RunDriven(Drive::kBlocking, start, 300);
  ScriptedRun ticked = RunDriven(Drive::kTicked, start, 300);
  ASSERT_EQ(ticked.passes.size(), blocking.passes.size());
  for (size_t i = 0; i < blocking.passes.size(); ++i) {
    const PassView& b = blocking.passes[i];
    const PassView& t = ticked.passes[i];
    ASSERT_EQ(t.screen, b.screen) << "pass " << i + 1;
    ASSERT_EQ(t.retraces, b.retraces) << "pass " << i + 1;
    ASSERT_EQ(t.hostClock, b.hostClock) << "pass " << i + 1;
    ASSERT_EQ(std::memcmp(&t.adClock, &b.adClock, sizeof b.adClock), 0) << "pass " << i + 1;
  }
  EXPECT_LT(blocking.passes.back().hostClock, blocking.passes.front().hostClock) << "midnight";
  EXPECT_EQ(ticked.pixels, blocking.pixels);
  EXPECT_EQ(ticked.palette, blocking.palette);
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
