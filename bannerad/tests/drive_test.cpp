// The two ways a host drives the ad (host.h): blocking, frame then present then wait, and
// from a clock of its own that runs a frame once the previous delay is over. Both must show
// the same screens at the same virtual times, and end the same way on a break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bannerad/bannerad.h"
#include "bannerad/console.h"
#include "bannerad/host.h"
#include "bannerad/hosts/headless/headless_host.h"

using namespace bannerad;

namespace {

struct Shown {
  uint64_t ms;
  std::string cells;
  int column, row;
  bool operator==(const Shown&) const = default;
};

struct Drive {
  std::vector<Shown> shows;  // the last one at the end, when a break ended the program
  int status;
  uint32_t delays;
};

void Record(HeadlessHost& host, std::vector<Shown>& shows) {
  host.OnShow([&shows](uint64_t nowMs) {
    const char* cells = reinterpret_cast<const char*>(ScreenCells());
    shows.push_back({nowMs, std::string(cells, ScreenWidth() * ScreenHeight() * 2), CursorColumn(),
                     CursorRow()});
  });
}

Drive Blocking(uint32_t breakAfter, int frames) {
  HeadlessHost host({80, 25, 0x17}, breakAfter);
  Drive run;
  Record(host, run.shows);
  static BannerAd ad;
  StartBannerAd(ad, host, "ZEPHYRS");
  uint16_t delayMs = 0;
  for (int i = 0; i < frames && RunStep(ad, delayMs); ++i) host.Present(delayMs);
  return {run.shows, ExitStatus(), host.Delays()};
}

// The clock ticks every tickMs, as a page's animation callback would, up to lastMs.
Drive ByClock(uint32_t breakAfter, uint64_t lastMs, uint64_t tickMs) {
  HeadlessHost host({80, 25, 0x17}, breakAfter);
  Drive run;
  Record(host, run.shows);
  static BannerAd ad;
  StartBannerAd(ad, host, "ZEPHYRS");
  for (uint64_t t = 0; t <= lastMs && host.OnClock(ad, t); t += tickMs) {
  }
  return {run.shows, ExitStatus(), host.Delays()};
}

TEST(HostDrive, BlockingAndClockDrivenShowTheSameScreensAtTheSameTimes) {
  struct Case {
    uint32_t breakAfter;
    int frames;
    int status;
  };
  const Case cases[] = {{0, 60, 0}, {1, 60, 255}, {37, 60, 255}, {51, 60, 255}};
  for (const Case& c : cases) {
    const Drive blocking = Blocking(c.breakAfter, c.frames);
    const uint64_t lastFrameMs = (c.frames - 1) * uint64_t{kMarqueeStepMs};
    for (uint64_t tickMs : {1, 8, 25}) {
      const Drive byClock = ByClock(c.breakAfter, lastFrameMs, tickMs);
      const std::string name =
          "break after " + std::to_string(c.breakAfter) + ", tick " + std::to_string(tickMs);
      ASSERT_EQ(byClock.shows.size(), blocking.shows.size()) << name;
      for (size_t i = 0; i < byClock.shows.size(); ++i)
        ASSERT_EQ(byClock.shows[i], blocking.shows[i]) << name << ", show " << i;
      EXPECT_EQ(byClock.status, c.status) << name;
      EXPECT_EQ(blocking.status, c.status) << name;
      EXPECT_EQ(byClock.delays, blocking.delays) << name;
    }
  }
}

}  // namespace
