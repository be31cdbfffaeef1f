// The Windows programs of a board: tunnelad.exe and bannerad.exe carry the same board block as
// the DOS programs, as the last thing of their files (boardfile/carried_block.h), so that the
// board tool fills them as it fills the DOS ones, and board make zips them for the board.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bannerad/board.h"
#include "tunnelad/board.h"

namespace board {

// Larger than either program by far, and small enough to read whole.
constexpr size_t kMaxWindowsProgramBytes = 64 << 20;

// Whether a program's file name names a Windows program: it ends in ".exe", in any case.
bool IsWindowsProgram(std::string_view path);

// BBSADS-WIN.ZIP for a board, from the installed templates in folder (what
// bbs-ads-windows.zip holds): the two programs filled with the board and the texts beside
// them. False with error naming the file that cannot be read or filled.
bool WindowsZip(const std::string& folder, const tunnelad::TunnelBoard& tunnel,
                const bannerad::BannerBoard& banner, const char* password, std::string& zip,
                std::string& error);

}  // namespace board
