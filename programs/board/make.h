// board make: every file a sysop posts or uploads for one board, from the board file and the
// installed templates alone, into one folder that appears whole or not at all. The DOS zip is
// the installed programs with their board blocks filled; the pictures and files come from the
// capture tools installed beside the board tool, run with the same board file; the web page
// from the installed page's templates.
#pragma once

#include <cstdint>
#include <string>

namespace board {

struct MakeRequest {
  std::string boardPath;
  std::string folder;
  bool videos = false;     // tunnelad.mp4 and bannerad.mp4 as well, which take some seconds more
  uint32_t seconds = 600;  // the capture tools' time limit, all together
};

// The new-user password that make and zip put into BANNERAD.COM and the page: BANNERAD_PASSWORD
// when it is set and showable, else null. A bad value is said in one line and left out, as the
// programs themselves would do.
const char* MakeTimePassword();

// Writes the board's files into the folder: a new one appears whole, an existing one gets them
// beside what it holds, replacing only files an earlier make wrote there and nobody changed.
// Returns the program's status: 0; cli::kExitBadBoard for a fault of the board file, or
// cli::kExitUsage for a folder that cannot be written as asked (a bad name, a missing parent,
// a file of the same name board make did not write), its one line printed and nothing
// written; or 1 when a file cannot be made (one line says why). An ending signal stops the
// capture tools, removes what was made and ends the program by that signal.
int Make(const MakeRequest& request);

}  // namespace board
