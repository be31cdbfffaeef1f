// The board block of BANNERAD.COM as built: the built-in board and no default password, encoded
// by the compiler, so that the program run unfilled shows what the ad shows without a board file.
#include "bannerad/board_block.h"
#include "bannerad/content.h"

namespace bannerad {

namespace {

constexpr uint16_t kBuiltInPayload = BannerPayloadBytes(kBuiltInBoard);

// Last in the file (dos/com.ld, which names its start __board_block), where the board tool finds
// it by its marker. The program reads it through that name alone, so that the compiler never
// takes the built-in texts for the ones a filled file holds.
[[gnu::section(".board"), gnu::used]] const boardfile::Block<kBuiltInPayload> kBannerBlock =
    boardfile::MakeBlock<kBuiltInPayload, kBannerBlockCapacity>(
        boardfile::kBannerBlockKind, kBuiltInBoard,
        [](const BannerBoard& board, boardfile::BlockWriter& out) {
          EncodeBannerBoard(board, nullptr, out);
        });
// The room a longer block is loaded into, kept free of the program's zeroed data.
[[gnu::section(".bss.board_room"),
  gnu::used]] uint8_t gBannerBlockRoom[kBannerBlockCapacity - kBuiltInPayload];

}  // namespace

}  // namespace bannerad
