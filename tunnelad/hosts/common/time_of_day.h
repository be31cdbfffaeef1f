// The time of day as hosts reckon it: hundredths since midnight, the PC clock's TimeOfDay made
// of them, and the HH:MM:SS.CC a capture's or a page's --clock gives.
#pragma once

#include <cstdint>

#include "tunnelad/display.h"

namespace tunnelad {

constexpr uint32_t kHundredthsPerDay = 24u * 60u * 60u * 100u;
constexpr uint32_t kNoon = 12u * 60u * 60u * 100u;

// Hundredths since midnight as the PC clock shows them; a count past a day wraps.
TimeOfDay TimeFromHundredths(uint32_t hundredths);

// Parses "HH:MM:SS.CC" into hundredths since midnight; false when it is not a valid time.
bool ParseTimeOfDay(const char* text, uint32_t& hundredths);

}  // namespace tunnelad
