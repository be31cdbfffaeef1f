// The built-in board: what the tunnel ad says when no other board is handed in. The title, the
// dial-in number, the dot letters' messages and the credit line, whose nine pieces are joined
// when the program is compiled, so that no code runs to build it.
#pragma once

#include <cstdint>

#include "tunnelad/board.h"

namespace tunnelad {

extern const TunnelBoard kBuiltInBoard;

// The credit line's pieces, in the order the built-in board's scroll text joins them.
extern const Text kScrollPieces[];
extern const int16_t kScrollPieceCount;

}  // namespace tunnelad
