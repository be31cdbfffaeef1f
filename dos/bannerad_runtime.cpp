// bannerad's run-time function (runtime.h), on the block copy of helpers.cpp.
#include "bannerad/runtime.h"

namespace bannerad {

void MoveBytes(void* to, const void* from, size_t count) { __builtin_memmove(to, from, count); }

}  // namespace bannerad
