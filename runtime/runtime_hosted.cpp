// The run-time functions of the cores (runtime.h) on the C library, for every hosted build.
// Link-time optimisation inlines them into their callers, so a core pays no call for the
// indirection.
#include <cmath>
#include <cstring>

#include "runtime/runtime.h"

namespace runtime {

double Sine(double radians) { return std::sin(radians); }
double Cosine(double radians) { return std::cos(radians); }

int32_t RoundHalfEven(double value) {
  // nearbyint follows the current rounding mode, which is round-to-nearest-even unless changed.
  return static_cast<int32_t>(std::nearbyint(value));
}

void CopyBytes(void* to, const void* from, size_t count) { std::memmove(to, from, count); }
void FillBytes(void* to, uint8_t value, size_t count) { std::memset(to, value, count); }

}  // namespace runtime
