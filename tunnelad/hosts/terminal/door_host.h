// The tunnel on a character terminal: the one it was started in, or a caller's line as a
// board's door (door/caller_line.h). The drawing is chosen from the option, the drop file and
// the terminal's answers to a query (term/terminal_query.h), then the ad runs at its own pace
// (door_pace.h) with the caller's keys (term/caller_keys.h) until one of the ends:
//
//   Esc                      status 0 (cli::kExitOk)
//   the caller's time is up  status 0, after "Your time is up."
//   Ctrl-C, a 03h byte       status 255 (cli::kExitBreak)
//   the caller gone          status 1 (cli::kExitLineGone): end of input, a hang-up (SIGHUP,
//                            EIO), a reset or a failed write; within a second of it
//
// At every end but the last the drawer puts the terminal back and the line's modes return.
// The host waits in poll() only: for the next step, the caller's input, the line's room and
// the pace of --bps. Every other signal that would end it (SIGTERM, SIGQUIT, SIGUSR1, ...)
// ends it by that signal once the terminal and the modes are back, SIGHUP with status 1 as the
// caller gone; a suspend gives the terminal back and takes it again on SIGCONT; then and after
// a resize the whole picture is sent again. The caller's session itself (the pace, the time,
// the signals, the drain) is door::Session's (door/session.h); this host is its adapter.
//
// Does not: draw the picture itself (term/drawer.h does), queue a frame the line has no room
// for (it is skipped, never queued), or take the terminal's answers for keys.
//
// TUNNELAD_DOOR_TRACE=FILE writes a line to FILE for every key read, key applied and frame
// sent, with the time, for the tests; TUNNELAD_DOOR_FRAME=FILE keeps the last frame that has
// left the line whole (tunnelad/tests/support/kept_frame.h).
#pragma once

#include <cstdint>

#include "door/caller_line.h"
#include "door/line_plan.h"
#include "term/terminal_query.h"
#include "tunnelad/board.h"

namespace tunnelad {

struct DoorOptions {
  uint32_t bps = 0;  // 0: as fast as the line takes it
  term::RenderOption render = term::RenderOption::kAuto;
  bool ansi = true;      // the drop file's emulation
  uint32_t lineBps = 0;  // the drop file's speed of the caller's line; 0 unknown
};

// Runs the ad on an opened line; returns the program's status.
int RunTunnelDoor(const door::LinePlan& plan, door::CallerLine& line, const DoorOptions& options,
                  const TunnelBoard& board);

}  // namespace tunnelad
