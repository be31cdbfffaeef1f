// The virtual clock: readings are the whole units elapsed, frame delays taken from it add up
// to the run's length, and no count of ticks overflows it.
#include "capturekit/tick_clock.h"

#include <gtest/gtest.h>

namespace capturekit {
namespace {

TEST(TickClock, FrameDelaysAtSeventyHertzAddUpToTheRunWithoutRunningAhead) {
  TickClock clock(70);
  uint64_t total = 0;
  for (uint64_t pass = 1; pass <= 7000; ++pass) {
    clock.Advance(3);  // three retraces a pass
    const uint64_t delay = clock.TakeHundredths();
    ASSERT_TRUE(delay == 4 || delay == 5) << "pass " << pass;
    total += delay;
    // The whole hundredths elapsed: not one ahead of the ticks, not one behind.
    ASSERT_EQ(total, pass * 3 * 100 / 70) << "pass " << pass;
    ASSERT_EQ(clock.Hundredths(), total);
  }
  EXPECT_EQ(clock.Milliseconds(), 7000u * 3 * 1000 / 70);
}

TEST(TickClock, MillisecondTicksReadAsThemselvesAndTheClockNeverGoesBack) {
  TickClock clock(1000);
  clock.AdvanceTo(1205);
  EXPECT_EQ(clock.Milliseconds(), 1205u);
  EXPECT_EQ(clock.Hundredths(), 120u);
  clock.AdvanceTo(900);
  EXPECT_EQ(clock.Milliseconds(), 1205u);
  EXPECT_EQ(clock.TakeHundredths(), 120u);
  EXPECT_EQ(clock.TakeHundredths(), 0u);
}

TEST(TickClock, HugeTickCountsDoNotOverflow) {
  // Multiplying first would wrap at this count; the whole seconds and the rest apart do not.
  constexpr uint64_t kTicks = UINT64_MAX / 100 - 12345;
  TickClock clock(70);
  clock.AdvanceTo(kTicks);
  const unsigned __int128 exact = static_cast<unsigned __int128>(kTicks) * 1000 / 70;
  EXPECT_EQ(clock.Milliseconds(), static_cast<uint64_t>(exact));
}

}  // namespace
}  // namespace capturekit
