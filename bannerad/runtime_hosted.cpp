// The run-time needs of the core, served by the C library of a hosted build.
#include <cstring>

#include "bannerad/runtime.h"

namespace bannerad {

void MoveBytes(void* to, const void* from, size_t count) { std::memmove(to, from, count); }

}  // namespace bannerad
