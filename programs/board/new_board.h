// The text board new writes: the built-in boards of both ads as one commented board file, the
// file a sysop starts from, in the board tool and in the maker page alike.
#pragma once

#include <string>

#include "bannerad/board_file/banner_board_writer.h"
#include "tunnelad/board_file/tunnel_board_writer.h"

namespace board {

inline constexpr const char* kNewFileHeader =
    "# A board file: the texts of both ads, tunnelad and bannerad, for one board. Edit the\n"
    "# texts between the quotes; every character must be one of code page 437 (letters with\n"
    "# accents, box drawing, the small square \xE2\x96\xA0 and the dot \xC2\xB7 are), and each "
    "text keeps\n"
    "# the limits its comment gives. Check it with: board check FILE\n"
    "\n";

inline std::string NewBoardText() {
  return kNewFileHeader + tunnelad::BuiltInTunnelSection() + "\n" +
         bannerad::BuiltInBannerSection();
}

}  // namespace board
