// The board block of TUNNELAD.COM as built: the built-in board, encoded by the compiler, so that
// the program run unfilled shows what the ad shows without a board file. The board's definition
// is compiled in here rather than on its own, since encoding it needs its initialiser in sight;
// nothing else of the DOS build reads kBuiltInBoard, so its texts are not carried twice.
#include "tunnelad/board_block.h"
#include "tunnelad/content.cpp"

namespace tunnelad {

namespace {

constexpr uint16_t kBuiltInPayload = TunnelPayloadBytes(kBuiltInBoard);

// Last in the file (dos/com.ld, which names its start __board_block), where the board tool finds
// it by its marker. The program reads it through that name alone, so that the compiler never
// takes the built-in texts for the ones a filled file holds.
[[gnu::section(".board"), gnu::used]] const boardfile::Block<kBuiltInPayload> kTunnelBlock =
    boardfile::MakeBlock<kBuiltInPayload, kTunnelBlockCapacity>(boardfile::kTunnelBlockKind,
                                                                kBuiltInBoard, EncodeTunnelBoard);
// The room a longer block is loaded into, kept free of the program's zeroed data.
[[gnu::section(".bss.board_room"),
  gnu::used]] uint8_t gTunnelBlockRoom[kTunnelBlockCapacity - kBuiltInPayload];

}  // namespace

}  // namespace tunnelad
