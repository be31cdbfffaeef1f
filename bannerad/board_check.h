// CheckBannerBoard: whether a board's texts keep the limits the screens depend on. A host checks
// its board with it before the start (a board file's reader does, in the board tool's words);
// the core takes the board as checked. It sits above the information screen, whose layout
// judges the lines' fit (CheckInfoScreenLines).
#pragma once

#include "bannerad/board.h"

namespace bannerad {

// The first problem found, or kNone.
BoardCheck CheckBannerBoard(const BannerBoard& board);

}  // namespace bannerad
