#include "hostkit/refresh_pacing.h"

#include <gtest/gtest.h>

namespace hostkit {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
// One refresh: 14.268 ms.
constexpr int64_t kPeriodNs = kNsPerKilosecond / static_cast<int64_t>(vga::kRefreshesPerKilosecond);

TEST(RefreshGrid, RefreshTimesAreExactAndDoNotDrift) {
  struct Case {
    uint64_t refresh;
    int64_t ns;
  } cases[] = {
      {0, 0},
      {1, kPeriodNs},                // 14268184 ns, rounded down
      {3, 42804554},                 // three periods, rounded once, not thrice
      {70086, 1000 * kNsPerSecond},  // 1000 s exactly
      {70086 * 3600 + 1, 3600000 * kNsPerSecond + kPeriodNs},  // 41 days on: still exact
  };
  for (const Case& c : cases) EXPECT_EQ(RefreshTimeNs(c.refresh), c.ns) << c.refresh;
}

TEST(RefreshGrid, LastRefreshAtOrBeforeInvertsRefreshTime) {
  for (uint64_t n : {0ull, 1ull, 2ull, 69ull, 70ull, 70085ull, 70086ull, 70087ull, 123456789ull}) {
    int64_t t = RefreshTimeNs(n);
    EXPECT_EQ(LastRefreshAtOrBefore(t), n) << "at refresh " << n;
    EXPECT_EQ(LastRefreshAtOrBefore(t + kPeriodNs / 2), n) << "between " << n << " and next";
    if (n > 0) {
      EXPECT_EQ(LastRefreshAtOrBefore(t - 1), n - 1) << "just before " << n;
    }
  }
  EXPECT_EQ(LastRefreshAtOrBefore(-5), 0u);
}

TEST(NextRetrace, OnTimeCallerSleepsToTheNextRefresh) {
  struct Case {
    uint64_t last;
    int64_t now;
  } cases[] = {
      {0, 0},                                   // the first wait after the start
      {0, kPeriodNs - 1},                       // a moment before the refresh is still in time
      {10, RefreshTimeNs(10)},                  // straight after a wait returned
      {10, RefreshTimeNs(10) + kPeriodNs / 2},  // work took half a refresh
  };
  for (const Case& c : cases) {
    RetraceStep step = NextRetrace(c.last, c.now);
    EXPECT_TRUE(step.sleep) << c.last << " at " << c.now;
    EXPECT_EQ(step.refresh, c.last + 1);
    EXPECT_EQ(step.wakeNs, RefreshTimeNs(c.last + 1));
  }
}

TEST(NextRetrace, LateCallerReturnsAtOnceAndIsResynchronised) {
  struct Case {
    uint64_t last;
    int64_t now;
    uint64_t refresh;  // the refresh the late wait counts as its own
  } cases[] = {
      {10, RefreshTimeNs(11), 11},                      // exactly at the refresh: it is in progress
      {10, RefreshTimeNs(11) + 1000, 11},               // missed it by a microsecond
      {10, RefreshTimeNs(14) + kPeriodNs / 2, 14},      // a stall of several refreshes
      {10, RefreshTimeNs(10) + 5 * kNsPerSecond, 360},  // minimised for 5 s: 350.4 refreshes
  };
  for (const Case& c : cases) {
    RetraceStep step = NextRetrace(c.last, c.now);
    EXPECT_FALSE(step.sleep) << c.last << " at " << c.now;
    EXPECT_EQ(step.refresh, LastRefreshAtOrBefore(c.now));
    EXPECT_EQ(step.refresh, c.refresh);
  }
}

// A run of waits with the clock moving as a real frame loop moves it: the late wait does not
// leave a debt, so the waits after a stall sleep a whole refresh apart again.
TEST(NextRetrace, StallIsNotMadeUpByABurst) {
  uint64_t last = 0;
  int64_t now = 0;
  auto wait = [&](int64_t workNs) {
    now += workNs;
    RetraceStep step = NextRetrace(last, now);
    if (step.sleep) now = step.wakeNs;
    last = step.refresh;
    return step.sleep;
  };
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(wait(1'000'000));
  EXPECT_EQ(last, 100u);
  EXPECT_FALSE(wait(2 * kNsPerSecond));  // the stall
  uint64_t afterStall = last;
  int64_t stallEnd = now;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(wait(1'000'000)) << "wait " << i << " after the stall";
  EXPECT_EQ(last, afterStall + 10);
  EXPECT_GE(now - stallEnd, 9 * kPeriodNs);
}

// On the system's clock: each Wait returns no earlier than the refresh it counts, and one that
// comes after a stall counts the latest refresh that has passed, so none is made up later.
TEST(RefreshClock, WaitsOnTheGridAndSkipsWhatAStallMissed) {
  RefreshClock clock;
  clock.Start();
  ASSERT_EQ(clock.Refresh(), 0u);
  clock.Wait();
  EXPECT_GE(clock.Refresh(), 1u);
  EXPECT_GE(MonotonicNs() - clock.StartNs(), RefreshTimeNs(clock.Refresh()));

  SleepUntilNs(clock.StartNs() + 100'000'000);  // a stall of seven refreshes and more
  EXPECT_FALSE(clock.Wait()) << "a wait after the stall returns at once";
  const uint64_t afterStall = clock.Refresh();
  EXPECT_GE(afterStall, 7u);
  EXPECT_LE(RefreshTimeNs(afterStall), MonotonicNs() - clock.StartNs());
  clock.Wait();
  EXPECT_GT(clock.Refresh(), afterStall);
  EXPECT_GE(MonotonicNs() - clock.StartNs(), RefreshTimeNs(clock.Refresh()));
}

}  // namespace

}  // namespace hostkit
