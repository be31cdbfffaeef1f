// What the ads' cores need of a run-time library: sine and cosine, the shared rounding rule, and
// byte copy and fill. Every other core source builds freestanding against this one header, so a
// new target supplies these few functions and nothing else.
//
// runtime_hosted.cpp implements them on the C library; a DOS build links its own instead
// (dos/runtime_dos.cpp: fsin, fcos and fistp on the x87 under its default round-to-nearest-even
// control word, rep movsb and rep stosb), which must give the same results: the tables built
// from the sines lie no closer than 0.0004 to a halfway point, so any correctly rounded sine
// gives the same tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace runtime {

// Angles in radians, evaluated in at least double precision.
double Sine(double radians);
double Cosine(double radians);

// The shared rule for storing a real into an integer: nearest, halves to the even neighbour.
int32_t RoundHalfEven(double value);

// Copies count bytes; the two ranges may overlap.
void CopyBytes(void* to, const void* from, size_t count);
void FillBytes(void* to, uint8_t value, size_t count);

}  // namespace runtime
