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

// Ends the program with the board's status when its block is damaged (a file cut short or
// changed by hand): the ads check nothing more, as the board tool checked the board it wrote.
[[noreturn]] inline void RefuseDamagedBlock() {
  static const char kReport[] = "The board block of this program is damaged.\r\n$";
  Interrupt<0x21>({High(0x09, 0), 0, 0, Near(kReport)});
  Exit(cli::kExitBadBoard);
}

}  // namespace dos
