// The [tunnelad] section written back: the built-in board as the commented section a sysop
// starts a board file from, and a file's section as a C++ source that defines the board as
// constant data, for the builds that carry no parser (the board tool writes both).
#pragma once

#include <string>

#include "boardfile/board_file.h"

namespace tunnelad {

// The [tunnelad] section of the built-in board, with a comment on each key.
std::string BuiltInTunnelSection();
// The [tunnelad] section of a file whose [board] table gives the name, the number and the
// sysop: every key left to the table, each shown as a comment to take up.
std::string SharedTunnelSection();

// A C++ source defining `extern const TunnelBoard kBoardFileTunnelBoard` (tunnelad/board.h)
// from the file's [tunnelad] section; throws BoardFileError as LoadedTunnelBoard does.
std::string TunnelBoardSource(const boardfile::BoardFile& file);

}  // namespace tunnelad
