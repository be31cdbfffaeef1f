// The statuses every program of the house ends with, a name for each meaning and the programs
// that end with it. Several meanings share a number, as the manual pages promise: a board's
// scripts see 1 for "the screen, the line or a file is not there" and 2 for "what the program
// was given is wrong".
#pragma once

namespace cli {

// Every program: done as asked (Esc, the window closed, the caller's time up, the files made).
constexpr int kExitOk = 0;
// tunnelad: no 320 x 200 x 256 screen could be had.
constexpr int kExitNoDisplay = 1;
// tunnelad's window: the X display went away while the ad ran.
constexpr int kExitDisplayGone = 1;
// Both doors: the caller hung up or the line failed.
constexpr int kExitLineGone = 1;
// board: a file could not be made (make, zip, fill), one line saying why.
constexpr int kExitNotMade = 1;
// Every program: a bad argument or option value, or an output that cannot be written.
constexpr int kExitUsage = 2;
// Every program: a fault in the board (or the board file); nothing shown.
constexpr int kExitBadBoard = 2;
// Both doors: the drop file or the line it names cannot be used.
constexpr int kExitBadDropFile = 2;
// The DOS test builds: the dump file could not be written.
constexpr int kExitDumpFailed = 3;
// bannerad and the tunnel's door: Ctrl-Break (Ctrl-C, a 03h byte from the caller).
constexpr int kExitBreak = 255;
// The capture tools, board make and the doors, ended by a signal they could not end by
// itself: this plus the signal's number, as a shell reports it.
constexpr int kExitSignalBase = 128;

}  // namespace cli
