// The board block of a DOS program (boardfile/board_block.h): where it is, and what the program
// does when it is damaged. com.ld places the block last in the file and names its start.
#pragma once

#include <stdint.h>

#include "boardfile/board_block.h"
#include "cli/exit_status.h"
#include "dos/machine.h"

extern "C" const uint8_t __board_block[];

namespace dos {

// The block's payload and its length, or null when its header does not hold for kind.
inline const uint8_t* BoardPayload(char kind, uint16_t& length) {
  return boardfile::BlockPayload(__board_block, kind, length);
}

// Ends the program with the board's status when its block is damaged: a file cut short or
// changed, or a block made by hand whose texts pass the ad's limits. The line is kept with the
// code rather than the data, so that a file cut short into its data still says it whole.
[[noreturn]] inline void RefuseDamagedBlock() {
  [[gnu::section(".text.damaged_block")]] static const char kReport[] =
      "The board block of this program is damaged.\r\n$";
  Interrupt<0x21>({High(0x09, 0), 0, 0, Near(kReport)});
  Exit(cli::kExitBadBoard);
}

}  // namespace dos
