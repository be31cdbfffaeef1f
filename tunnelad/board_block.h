// A TunnelBoard as a board block (boardfile/board_block.h): the title, the number, the count of
// messages and each message, then the credit line. EncodeTunnelBoard writes one for the board
// tool and the compiler; DecodeTunnelBoard gives the DOS program its board from one, pointing
// into the block, and refuses a payload whose texts pass the ad's limits: a sum holds for a
// block made by hand as well as for one the board tool wrote.
#pragma once

#include "boardfile/board_block.h"
#include "tunnelad/board.h"

namespace tunnelad {

// The largest payload: two placed texts with their columns, the most messages of the longest
// kind, the longest credit line, each text with its length.
constexpr uint16_t kTunnelBlockCapacity = 2 * (2 + 2 + kScreenColumns) + 2 +
                                          kMaxBoardMessages * (2 + kMaxMessageLength) + 2 +
                                          kMaxScrollTextLength;

constexpr void EncodeTunnelBoard(const TunnelBoard& board, boardfile::BlockWriter& out) {
  out.Text(board.title.chars, static_cast<uint16_t>(board.title.length));
  out.Text(board.number.chars, static_cast<uint16_t>(board.number.length));
  out.Word(static_cast<uint16_t>(board.messageCount));
  for (int16_t i = 0; i < board.messageCount; ++i)
    out.Text(board.messages[i].chars, static_cast<uint16_t>(board.messages[i].length));
  out.Text(board.scrollText.chars, static_cast<uint16_t>(board.scrollText.length));
  out.Word(static_cast<uint16_t>(board.titleColumn));
  out.Word(static_cast<uint16_t>(board.numberColumn));
}

constexpr uint16_t TunnelPayloadBytes(const TunnelBoard& board) {
  boardfile::BlockWriter counter;
  EncodeTunnelBoard(board, counter);
  return counter.length;
}

// The messages' texts of a decoded board.
struct TunnelBlockMessages {
  Text texts[kMaxBoardMessages];
};

// Fills board from a payload of length bytes; false when it does not hold a board to the last
// byte, or one that CheckTunnelBoard refuses.
inline bool DecodeTunnelBoard(const uint8_t* payload, uint16_t length, TunnelBoard& board,
                              TunnelBlockMessages& messages) {
  boardfile::BlockReader in{payload, payload + length};
  uint16_t count;
  const auto text = [&](uint16_t limit) {
    const char* chars = in.Text(limit, count);
    return Text{chars, static_cast<int16_t>(count)};
  };
  board.title = text(kScreenColumns);
  board.number = text(kScreenColumns);
  board.messageCount = static_cast<int16_t>(in.Word());
  if (board.messageCount < 1 || board.messageCount > kMaxBoardMessages) return false;
  for (int16_t i = 0; i < board.messageCount; ++i) {
    messages.texts[i] = text(kMaxMessageLength);
    if (count == 0) return false;
  }
  board.messages = messages.texts;
  board.scrollText = text(kMaxScrollTextLength);
  board.titleColumn = static_cast<int16_t>(in.Word());
  board.numberColumn = static_cast<int16_t>(in.Word());
  return in.ok && in.at == in.end && CheckTunnelBoard(board) == BoardProblem{};
}

}  // namespace tunnelad
