// The text board new writes: the built-in boards of both ads as one commented board file, the
// file a sysop starts from, in the board tool and in the maker page alike.
#pragma once

#include <string>

#include "bannerad/board_file/banner_board_writer.h"
#include "bannerad/content.h"
#include "boardfile/board_texts.h"
#include "tunnelad/board_file/tunnel_board_writer.h"

namespace board {

inline constexpr const char* kNewFileHeader =
    "# A board file: the texts of both ads, tunnelad and bannerad, for one board. Edit the\n"
    "# texts between the quotes; every character must be one of code page 437 (letters with\n"
    "# accents, box drawing, the small square \xE2\x96\xA0 and the dot \xC2\xB7 are), and each "
    "text keeps\n"
    "# the limits its comment gives. Check it with: board check FILE\n"
    "\n";

// The [board] table of a new file: the built-in banner's board, which both ads then show.
inline std::string NewSharedTable() {
  const bannerad::BoardText& number = bannerad::kBuiltInBoard.dialInNumber;
  std::string written(number.text, number.length);
  for (char& c : written)
    if (c == bannerad::kNumberGroupJoin) c = '-';
  return "# The board both ads advertise: its name (3 to 40 characters; the tunnel spaces its\n"
         "# letters out, so at most 20 for its title), its dial-in number (7 to 15 digits, a +\n"
         "# before them if you like, in groups written with - . ( ) / or blanks) and its sysop.\n"
         "# Each ad's own table below holds what only that ad shows, and may set a name or\n"
         "# number of its own.\n"
         "[board]\n"
         "name = " +
         boardfile::TomlString(bannerad::kBoardName) +
         "\nnumber = " + boardfile::TomlString(written) +
         "\nsysop = " + boardfile::TomlString(bannerad::kAnsAuthor) + "\n";
}

// One board: the [board] table, and each ad's table holding only what that ad shows alone.
inline std::string NewBoardText() {
  return kNewFileHeader + NewSharedTable() + "\n" + tunnelad::SharedTunnelSection() + "\n" +
         bannerad::BuiltInBannerSection(/*ownNameAndNumber=*/false);
}

}  // namespace board
