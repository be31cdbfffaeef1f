/*
 * Converts clock readings and text by way of one unit, hundredths since midnight. The system
 * clock's reading becomes local time, then a count, which is split into fields. Parsing goes from
 * text to a count and stops there.
 */
#include "hostkit/time_of_day.h"

#include <time.h>

#include <algorithm>
#include <cctype>

namespace hostkit {

namespace {

// Reads exactly two digits into value.
bool TwoDigits(const char*& p, uint32_t& value) {
  // The second character is read only if the first is a digit, so a short string is not read past
  // its end.
  if (!std::isdigit(static_cast<unsigned char>(p[0])) ||
      !std::isdigit(static_cast<unsigned char>(p[1])))
    return false;
  value = static_cast<uint32_t>((p[0] - '0') * 10 + (p[1] - '0'));
  p += 2;
  return true;
}

}  // namespace

TimeOfDay TimeFromHundredths(uint32_t hundredths) {
  TimeOfDay time;
  time.hundredths = static_cast<uint8_t>(hundredths % 100);
  hundredths /= 100;
  time.seconds = static_cast<uint8_t>(hundredths % 60);
  hundredths /= 60;
  time.minutes = static_cast<uint8_t>(hundredths % 60);
  // For 9012304, a day and 01:02:03.04, 1502 minutes are left here: 25 hours, which wrap to 1.
  time.hours = static_cast<uint8_t>(hundredths / 60 % 24);
  return time;
}

bool ParseTimeOfDay(const char* text, uint32_t& hundredths) {
  const char* p = text;
  uint32_t h, m, s, c;
  if (!TwoDigits(p, h) || *p++ != ':' || !TwoDigits(p, m) || *p++ != ':' || !TwoDigits(p, s) ||
      *p++ != '.' || !TwoDigits(p, c) || *p != '\0')
    return false;
  if (h > 23 || m > 59 || s > 59) return false;
  // Written only once every check has passed, so refused text leaves the caller's value alone.
  hundredths = ((h * 60 + m) * 60 + s) * 100 + c;
  return true;
}

TimeOfDay LocalTimeOfDay(int64_t epochSeconds, int32_t nanoseconds) {
  const time_t seconds = static_cast<time_t>(epochSeconds);
  tm local;
  localtime_r(&seconds, &local);
  const uint32_t second =
      static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59));
  return TimeFromHundredths(second * 100 + static_cast<uint32_t>(nanoseconds / 10'000'000));
}

TimeOfDay SystemTimeOfDay() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return LocalTimeOfDay(now.tv_sec, static_cast<int32_t>(now.tv_nsec));
}

}  // namespace hostkit
