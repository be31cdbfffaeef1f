// The statuses every program of the house ends with, a name for each meaning. Several meanings
// share a number, as the manual pages promise: a board's scripts see 1 for "the screen or the
// line is not there" and 2 for "what the program was given is wrong".
#pragma once

namespace cli {

constexpr int kExitOk = 0;            // done as asked: Esc, the window closed, the caller's time up
constexpr int kExitNoDisplay = 1;     // tunnelad: no 320 x 200 x 256 screen could be had
constexpr int kExitLineGone = 1;      // bannerad's door: the caller hung up or the line failed
constexpr int kExitUsage = 2;         // a bad argument or option value
constexpr int kExitBadBoard = 2;      // a fault in the board (or the board file); nothing shown
constexpr int kExitBadDropFile = 2;   // the door's drop file or its line cannot be used
constexpr int kExitBreak = 255;       // Ctrl-Break (Ctrl-C, a 03h byte from the caller)
constexpr int kExitDumpFailed = 3;   // a DOS test build could not write its dump file

}  // namespace cli
