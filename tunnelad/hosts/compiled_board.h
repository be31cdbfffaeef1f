// The board a build carries when it reads no board file at run time (the web page; the DOS
// programs read theirs from a board block): the built-in one, or, in a build given a board file,
// the board that the board tool compiled from it (ADS_COMPILED_BOARD, see
// board/BoardSources.cmake).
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
