// The board a build carries when it reads no board file at run time (the DOS program; the web
// page until one is handed to it): the built-in one, or, in a build given a board file, the
// board that the board tool compiled from it (ADS_COMPILED_BOARD, see board/BoardSources.cmake).
#pragma once

#include "bannerad/board.h"
#include "bannerad/content.h"

namespace bannerad {

#ifdef ADS_COMPILED_BOARD
extern const BannerBoard kBoardFileBannerBoard;
inline const BannerBoard& CompiledBoard() { return kBoardFileBannerBoard; }
#else
inline const BannerBoard& CompiledBoard() { return content::kBuiltInBoard; }
#endif

}  // namespace bannerad
