// Whether the two ads of a board file still advertise one board: the tunnel's title and the
// banner's name, the tunnel's number and the banner's. A file where each ad sets its own can
// pass every limit and still send callers to two boards; board check says so, as a warning.
#pragma once

#include <string>

#include "bannerad/board.h"
#include "tunnelad/board.h"

namespace board {

// The warning's words, without the file's name: empty when the two name one board with one
// number. Names are compared without blanks and case, so a spaced-out title matches its name,
// and one may hold the other ("GLOAMWARD" in "Gloamwardhollow BBS"); numbers by their digits.
std::string DifferentBoards(const tunnelad::TunnelBoard& tunnel,
                            const bannerad::BannerBoard& banner);

}  // namespace board
