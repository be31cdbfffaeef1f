// The [bannerad] section written back: the built-in board as the commented section a sysop
// starts a board file from, and a file's section as a C++ source that defines the board as
// constant data, for the builds that carry no parser (the board tool writes both).
#pragma once

#include <string>

#include "boardfile/board_file.h"

namespace bannerad {

// The [bannerad] section of the built-in board, with a comment on each key and the ANSI art's
// signature. Without its own name and number it is the section of a file whose [board] table
// gives them, and the signature, which follows the table's name and sysop.
std::string BuiltInBannerSection(bool ownNameAndNumber = true);

// A C++ source defining `extern const BannerBoard kBoardFileBannerBoard` (bannerad/board.h)
// from the file's [bannerad] section; throws BoardFileError as LoadedBannerBoard does.
std::string BannerBoardSource(const boardfile::BoardFile& file);

}  // namespace bannerad
