// What the banner ad's core needs of a run-time library, behind names of its own, so that the
// core builds freestanding. Today's hosts link the hosted implementation (runtime_hosted.cpp);
// a DOS build links a few lines of its own in its place.
#pragma once

#include <cstddef>

namespace bannerad {

// Copies count bytes from `from` to `to`; the two ranges may overlap.
void MoveBytes(void* to, const void* from, size_t count);

}  // namespace bannerad
