// The time of day as hosts reckon it: the PC clock's TimeOfDay, hundredths since midnight and
// the TimeOfDay made of them, the HH:MM:SS.CC a capture's or a page's --clock gives, and the
// system's local time as a PC clock would show it. The type and the constants need no library,
// so the DOS builds take this header too.
#pragma once

#include <cstdint>

namespace hostkit {

// Time of day as the PC clock gives it.
struct TimeOfDay {
  uint8_t hours = 0;       // 0..23
  uint8_t minutes = 0;     // 0..59
  uint8_t seconds = 0;     // 0..59
  uint8_t hundredths = 0;  // 0..99
};

constexpr uint32_t kHundredthsPerDay = 24u * 60u * 60u * 100u;
constexpr uint32_t kNoon = 12u * 60u * 60u * 100u;

// Hundredths since midnight as the PC clock shows them; a count past a day wraps.
TimeOfDay TimeFromHundredths(uint32_t hundredths);

// Parses "HH:MM:SS.CC" into hundredths since midnight; false when it is not a valid time.
bool ParseTimeOfDay(const char* text, uint32_t& hundredths);

// Local time from seconds since the epoch and the nanoseconds past them: a leap second reads
// as the last second of its minute, as a PC clock never shows 60.
TimeOfDay LocalTimeOfDay(int64_t epochSeconds, int32_t nanoseconds);

// The system's local time now (the real-time clock, the time zone in force).
TimeOfDay SystemTimeOfDay();

}  // namespace hostkit
