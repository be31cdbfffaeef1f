// The board a build carries for when it is handed none (the web page and the DOS programs read
// theirs at start, from a board file or a board block): the built-in one, or, in a build given
// a board file, the board that the board tool compiled from it (ADS_COMPILED_BOARD, see
// cmake/BoardSources.cmake).
#pragma once

#include "bannerad/board.h"
#include "bannerad/content.h"

namespace bannerad {

#ifdef ADS_COMPILED_BOARD
extern const BannerBoard kBoardFileBannerBoard;
inline const BannerBoard& CompiledBoard() { return kBoardFileBannerBoard; }
#else
inline const BannerBoard& CompiledBoard() { return kBuiltInBoard; }
#endif

}  // namespace bannerad
