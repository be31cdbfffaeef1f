// The door's pace on a virtual clock: the ad's steps on the refresh grid whatever the line
// does, frames skipped on a slow line and never queued, a key seen within 100 ms and in the
// next frame sent, and no burst after a stall.
#include "tunnelad/hosts/terminal/door_pace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "door/line_pacer.h"

using namespace tunnelad;

namespace {

constexpr int64_t kMs = 1000;

struct PaceRun {
  uint64_t steps = 0, frames = 0;
  size_t mostWaiting = 0;    // the most bytes the line held at any moment
  int64_t worstKeyUs = 0;    // from a key's arrival to the pass that applied it
  int64_t worstShownUs = 0;  // from a key's arrival to the end of the frame that shows it
  uint64_t stepsJustAfterStall = 0;
  bool onGrid = true;  // each step's refresh is the grid's at that moment
};

// A line of bps (0: as fast as the host writes), frames of the sizes given in turn, a key
// arriving every keyEveryUs, and the host stalled for stallUs from stallAtUs.
PaceRun Simulate(uint32_t bps, const std::vector<size_t>& frameSizes, int64_t seconds,
                 int64_t keyEveryUs, int64_t stallAtUs = -1, int64_t stallUs = 0) {
  PaceRun run;
  door::LinePacer pacer(bps);
  DoorPace pace(0);
  size_t waiting = 0;
  size_t frameIndex = 0;
  int64_t nextKeyUs = keyEveryUs;
  std::vector<int64_t> keysWaiting;  // arrival times of keys not yet applied
  std::vector<int64_t> keysApplied;  // arrival times of keys applied, not yet shown
  std::vector<int64_t> keysInFrame;  // arrival times of keys the frame on the line shows
  for (int64_t now = 0; now < seconds * 1000 * kMs; now += 250) {
    if (now >= stallAtUs && now < stallAtUs + stallUs) continue;
    if (stallAtUs >= 0 && now >= stallAtUs + stallUs && now < stallAtUs + stallUs + 100 * kMs &&
        pace.StepDueUs(now) <= now)
      ++run.stepsJustAfterStall;
    // The line takes what the pace allows.
    const size_t sent = std::min(waiting, pacer.Allowed(now));
    if (sent > 0) {
      pacer.Sent(sent, now);
      waiting -= sent;
    }
    if (waiting == 0) {
      for (const int64_t arrival : keysInFrame)
        run.worstShownUs = std::max(run.worstShownUs, now - arrival);
      keysInFrame.clear();
    }
    if (keyEveryUs > 0 && now >= nextKeyUs) {
      keysWaiting.push_back(now);
      nextKeyUs += keyEveryUs;
    }
    if (pace.StepDueUs(now) > now) continue;
    const bool passStart = run.steps % 3 == 0;
    if (passStart) {
      for (const int64_t arrival : keysWaiting)
        run.worstKeyUs = std::max(run.worstKeyUs, now - arrival);
      keysApplied.insert(keysApplied.end(), keysWaiting.begin(), keysWaiting.end());
      keysWaiting.clear();
    }
    ++run.steps;
    const bool passEnded = run.steps % 3 == 0;
    if (pace.StepTaken(now, passEnded, waiting)) {
      ++run.frames;
      waiting += frameSizes[frameIndex++ % frameSizes.size()];
      keysInFrame.insert(keysInFrame.end(), keysApplied.begin(), keysApplied.end());
      keysApplied.clear();
    }
    run.mostWaiting = std::max(run.mostWaiting, waiting);
    run.onGrid = run.onGrid && pace.Refresh() == LastRefreshAtOrBefore(now * 1000);
  }
  return run;
}

TEST(DoorPace, PassesKeepTheAdsTimeAndSlowLinesSkipFrames) {
  const struct Case {
    const char* what;
    uint32_t bps;
    std::vector<size_t> frames;
    uint64_t fewestFrames, mostFrames;
  } cases[] = {
      {"a fast line: every pass a frame", 0, {4000}, 233, 234},
      {"9600 bps, small frames", 9600, {200, 350}, 25, 234},
      {"9600 bps, frames larger than a second of line", 9600, {1500, 900}, 7, 9},
      {"2400 bps", 2400, {600}, 3, 5},
  };
  for (const Case& c : cases) {
    const PaceRun run = Simulate(c.bps, c.frames, 10, 130 * kMs);
    // 70.086 refreshes a second, three steps a pass: 23.36 passes a second.
    EXPECT_GE(run.steps, 700u) << c.what;
    EXPECT_LE(run.steps, 701u) << c.what;
    EXPECT_TRUE(run.onGrid) << c.what;
    EXPECT_GE(run.frames, c.fewestFrames) << c.what;
    EXPECT_LE(run.frames, c.mostFrames) << c.what;
    EXPECT_LE(run.mostWaiting, *std::max_element(c.frames.begin(), c.frames.end())) << c.what;
    EXPECT_LE(run.worstKeyUs, 100 * kMs) << c.what;
    // The next frame goes once the line is free, and it carries the key.
    const double lineUsPerByte = c.bps ? 10e6 / c.bps : 0;
    const size_t largest = *std::max_element(c.frames.begin(), c.frames.end());
    EXPECT_LE(run.worstShownUs, static_cast<int64_t>(2 * largest * lineUsPerByte) + 100 * kMs)
        << c.what;
  }
}

TEST(DoorPace, AStallIsNotMadeUpByABurst) {
  const PaceRun run = Simulate(0, {100}, 4, 0, 1500 * kMs, 700 * kMs);
  // 700 ms of refreshes are missed, not run late: 0.7 s fewer steps than the grid holds.
  EXPECT_GE(run.steps, 280u - 50u);
  EXPECT_LE(run.steps, 281u - 48u);
  // After it: the late step at once, then one at each refresh (7 in 100 ms).
  EXPECT_LE(run.stepsJustAfterStall, 8u);
  EXPECT_TRUE(run.onGrid);
}

}  // namespace
