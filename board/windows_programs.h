// The Windows programs of a board: tunnelad.exe and bannerad.exe carry the same board block as
// the DOS programs, as the last thing of their files (boardfile/carried_block.h), so that the
// board tool fills them as it fills the DOS ones.
#pragma once

#include <cstddef>
#include <string_view>

namespace board {

// Larger than either program by far, and small enough to read whole.
constexpr size_t kMaxWindowsProgramBytes = 64 << 20;

// Whether a program's file name names a Windows program: it ends in ".exe", in any case.
bool IsWindowsProgram(std::string_view path);

}  // namespace board
