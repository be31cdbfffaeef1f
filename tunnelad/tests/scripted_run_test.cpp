// Whole scripted runs on the headless host: where a run of keys ends, pinned to the screen it
// leaves, and the same screens whether a host drives blocking passes or ticked steps.
#include <cstring>
#include <memory>
#include <vector>

#include "tunnelad/host.h"
#include "tunnelad/tests/screen_fixture.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {

namespace {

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

}  // namespace

}  // namespace tunnelad
