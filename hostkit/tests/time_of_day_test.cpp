// The PC clock's time of day: from hundredths, from the HH:MM:SS.CC text of --clock, and from
// the system's local time.
#include "hostkit/time_of_day.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace hostkit {

namespace {

// 372304 is 01:02:03.04, as ((1 * 60 + 2) * 60 + 3) * 100 + 4. The last case adds a whole day to
// it and must read the same.
TEST(TimeOfDayTest, HundredthsAsThePcClockShowsThem) {
  struct {
    uint32_t hundredths;
    TimeOfDay time;
  } cases[] = {{0, {0, 0, 0, 0}},
               {kNoon + 5, {12, 0, 0, 5}},
               {372304, {1, 2, 3, 4}},
               {kHundredthsPerDay - 1, {23, 59, 59, 99}},
               {kHundredthsPerDay + 372304, {1, 2, 3, 4}}};
  for (auto c : cases) {
    const TimeOfDay t = TimeFromHundredths(c.hundredths);
    EXPECT_EQ(t.hours, c.time.hours) << c.hundredths;
    EXPECT_EQ(t.minutes, c.time.minutes) << c.hundredths;
    EXPECT_EQ(t.seconds, c.time.seconds) << c.hundredths;
    EXPECT_EQ(t.hundredths, c.time.hundredths) << c.hundredths;
  }
}

TEST(TimeOfDayTest, ParsesOnlyValidTimes) {
  uint32_t t = 0;
  ASSERT_TRUE(ParseTimeOfDay("01:02:03.04", t));
  EXPECT_EQ(t, 372304u);
  // Hour 24, minute 60 and second 60 are each one past their range; the rest break the fixed
  // shape, such as a one-digit hour or a third digit of hundredths.
  const char* bad[] = {"24:00:00.00", "12:60:00.00",  "12:00:60.00", "12:00:00",
                       "1:00:00.00",  "12:00:00.000", "aa:00:00.00", ""};
  for (const char* b : bad) EXPECT_FALSE(ParseTimeOfDay(b, t)) << '"' << b << '"';
}

TEST(TimeOfDayTest, LocalTimeInTheZoneInForce) {
  const char* before = std::getenv("TZ");
  // Copied before the first setenv, which may invalidate the string getenv returned; after that,
  // before only tells whether TZ was set.
  const std::string saved = before ? before : "";
  struct {
    const char* zone;
    int64_t seconds;
    int32_t nanoseconds;
    TimeOfDay time;
  } cases[] = {
      {"UTC0", 0, 0, {0, 0, 0, 0}},
      {"UTC0", 86399, 999'999'999, {23, 59, 59, 99}},  // hundredths are cut, never rounded up
      {"UTC0", 1'700'000'000, 123'456'789, {22, 13, 20, 12}},
      {"EST5", 0, 0, {19, 0, 0, 0}},  // five hours behind: the evening before
  };
  for (const auto& c : cases) {
    setenv("TZ", c.zone, 1);
    // localtime_r need not read TZ again by itself, so tzset has to follow each change.
    tzset();
    const TimeOfDay t = LocalTimeOfDay(c.seconds, c.nanoseconds);
    EXPECT_EQ(t.hours, c.time.hours) << c.zone << " " << c.seconds;
    EXPECT_EQ(t.minutes, c.time.minutes) << c.zone << " " << c.seconds;
    EXPECT_EQ(t.seconds, c.time.seconds) << c.zone << " " << c.seconds;
    EXPECT_EQ(t.hundredths, c.time.hundredths) << c.zone << " " << c.seconds;
  }
  // The checks above are EXPECTs, which carry on after a failure, so the zone is put back even
  // then, and unset if it was unset.
  if (before)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace

}  // namespace hostkit
