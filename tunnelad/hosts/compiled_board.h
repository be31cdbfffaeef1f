// The board a build carries for when it is handed none (the web page and the DOS programs read
// theirs at start, from a board file or a board block): the built-in one, or, in a build given
// a board file, the board that the board tool compiled from it (ADS_COMPILED_BOARD, see
// cmake/BoardSources.cmake).
#pragma once

#include "tunnelad/board.h"
#include "tunnelad/content.h"

namespace tunnelad {

#ifdef ADS_COMPILED_BOARD
extern const TunnelBoard kBoardFileTunnelBoard;
inline const TunnelBoard& CompiledBoard() { return kBoardFileTunnelBoard; }
#else
inline const TunnelBoard& CompiledBoard() { return kBuiltInBoard; }
#endif

}  // namespace tunnelad
