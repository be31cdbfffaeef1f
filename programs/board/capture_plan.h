// The capture tools' runs that make a board's pictures and files: which tool, its arguments,
// and the files each run writes, named as in the folder board make fills. board make runs them
// beside itself (make.cpp) and the maker page runs the very same in the browser, so that both
// make the same bytes. The moving pictures loop (picture_lengths.h).
#pragma once

#include <string>
#include <vector>

#include "bannerad/board.h"
#include "tunnelad/board.h"

namespace board {

struct CapturePlan {
  std::string tool;  // "tunnelad" or "bannerad", whose capture tool runs
  // After --board FILE; each argument that names one of outputs is that file in the folder.
  std::vector<std::string> arguments;
  std::vector<std::string> outputs;
};

std::vector<CapturePlan> CapturePlans(const tunnelad::TunnelBoard& tunnel,
                                      const bannerad::BannerBoard& banner, bool videos);

}  // namespace board
