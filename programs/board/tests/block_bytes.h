// A board block's bytes as a test writes them by hand: the block a program's file ends with,
// and a string's bytes and length as the block's readers take them.
#pragma once

#include <stdint.h>

#include <string>

#include "boardfile/board_block.h"

inline const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}
inline uint16_t Size(const std::string& s) { return static_cast<uint16_t>(s.size()); }

// A block as a program's file ends with it: header, then payload.
inline std::string Block(char kind, uint16_t capacity, const std::string& payload) {
  std::string block(boardfile::kBlockHeaderBytes, '\0');
  block += payload;
  boardfile::WriteBlockHeader(reinterpret_cast<uint8_t*>(block.data()), kind, capacity,
                              Size(payload));
  return block;
}
