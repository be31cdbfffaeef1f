// The cores' run-time functions (runtime/runtime.h) on the x87 and the block copy and fill of
// helpers.cpp. start.S leaves the x87 as fninit sets it, rounding to nearest with halves to
// even, which is the shared rounding rule; fsin and fcos work on the value as given, in at
// least double precision.
#include "runtime/runtime.h"

namespace runtime {

double Sine(double radians) {
  double y;
  asm("fsin" : "=t"(y) : "0"(radians));
  return y;
}

double Cosine(double radians) {
  double y;
  asm("fcos" : "=t"(y) : "0"(radians));
  return y;
}

int32_t RoundHalfEven(double value) {
  // An x87 gives the integer indefinite for a value out of range and emulators may wrap it
  // instead; both come out as the indefinite here, which is also what a hosted build gives.
  // One comparison of the magnitude: it also sends -2^31 this way, whose integer is the
  // indefinite's own bits, and a NaN.
  constexpr double kLimit = 2147483648.0;
  if (!(__builtin_fabs(value) < kLimit)) return INT32_MIN;
  int32_t result;
  asm("fistpl %0" : "=m"(result) : "t"(value) : "st");
  return result;
}

void CopyBytes(void* to, const void* from, size_t count) { __builtin_memmove(to, from, count); }
void FillBytes(void* to, uint8_t value, size_t count) { __builtin_memset(to, value, count); }

}  // namespace runtime
