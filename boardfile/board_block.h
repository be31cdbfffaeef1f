// A board block: a board's texts as bytes inside a built program, which the board tool finds and
// fills and the program reads at start, so that one build shows any board without being compiled
// again. Freestanding and constexpr throughout: the DOS programs decode with it, the compiler
// encodes the built-in board's block with it, and the board tool encodes a board file's.
//
// Layout, every number little-endian:
//   marker   6 bytes, kBlockMarker then the ad's kind ('T' tunnelad, 'B' bannerad)
//   capacity 2 bytes: the most payload bytes the program has room for
//   length   2 bytes: the payload's bytes
//   check    2 bytes: the payload's Fletcher-16 sum
//   payload  the ad's texts in its own field order, each a 2-byte length and its characters,
//            and its scalars, one byte each
// The block is the last thing of the program's file and a longer one is loaded over the room the
// program keeps free behind it, so a filled file is the template cut at its block and the new
// block appended.
#pragma once

#include <stdint.h>

namespace boardfile {

inline constexpr char kBlockMarker[] = {'\x1A', 'B', 'O', 'A', 'R'};
constexpr uint16_t kBlockMarkerBytes = sizeof kBlockMarker + 1;  // and the kind
constexpr uint16_t kBlockHeaderBytes = kBlockMarkerBytes + 6;
constexpr char kTunnelBlockKind = 'T';
constexpr char kBannerBlockKind = 'B';

// Fletcher-16 over count bytes: a changed byte, or two swapped ones, changes it.
constexpr uint16_t BlockCheck(const uint8_t* bytes, uint16_t count) {
  uint16_t low = 0, high = 0;
  for (uint16_t i = 0; i < count; ++i) {
    low = static_cast<uint16_t>((low + bytes[i]) % 255);
    high = static_cast<uint16_t>((high + low) % 255);
  }
  return static_cast<uint16_t>(high << 8 | low);
}

// Appends a payload's items to out, or only counts them when out is null. ok turns false once an
// item would pass capacity, and stays so.
struct BlockWriter {
  uint8_t* out = nullptr;
  uint16_t capacity = 0xFFFF;
  uint16_t length = 0;
  bool ok = true;

  constexpr void Byte(uint8_t v) {
    if (!ok || length == capacity) {
      ok = false;
      return;
    }
    if (out != nullptr) out[length] = v;
    ++length;
  }
  constexpr void Word(uint16_t v) {
    Byte(static_cast<uint8_t>(v));
    Byte(static_cast<uint8_t>(v >> 8));
  }
  constexpr void Text(const char* chars, uint16_t count) {
    Word(count);
    for (uint16_t i = 0; i < count; ++i) Byte(static_cast<uint8_t>(chars[i]));
  }
};

// Reads a payload's items in place: a text points into the payload. ok turns false at the first
// item that would pass its end or its limit, and every later item is then empty.
struct BlockReader {
  const uint8_t* at;
  const uint8_t* end;
  bool ok = true;

  constexpr uint8_t Byte() {
    if (at == end) {
      ok = false;
      return 0;
    }
    return *at++;
  }
  constexpr uint16_t Word() {
    if (end - at < 2) {
      ok = false;
      at = end;
      return 0;
    }
    at += 2;
    return static_cast<uint16_t>(at[-2] | at[-1] << 8);
  }
  // A text of at most limit characters; its characters and their count. Kept out of line: the
  // ads' decoders read every text of a board with it.
  [[gnu::noinline]] constexpr const char* Text(uint16_t limit, uint16_t& count) {
    count = Word();
    if (count > limit || count > static_cast<uint16_t>(end - at)) {
      ok = false;
      count = 0;
    }
    const char* chars = reinterpret_cast<const char*>(at);
    at += count;
    return chars;
  }
};

// A whole block of Payload bytes, as a program carries it.
template <uint16_t Payload>
struct Block {
  uint8_t bytes[kBlockHeaderBytes + Payload];
};

// Writes the header before a payload already at block + kBlockHeaderBytes.
constexpr void WriteBlockHeader(uint8_t* block, char kind, uint16_t capacity, uint16_t length) {
  for (uint16_t i = 0; i < sizeof kBlockMarker; ++i) block[i] = static_cast<uint8_t>(kBlockMarker[i]);
  block[sizeof kBlockMarker] = static_cast<uint8_t>(kind);
  BlockWriter header{block + kBlockMarkerBytes, 6};
  header.Word(capacity);
  header.Word(length);
  header.Word(BlockCheck(block + kBlockHeaderBytes, length));
}

// The payload of a block the program carries, when its header holds: the kind, a length within
// the capacity and the sum. Null otherwise.
inline const uint8_t* BlockPayload(const uint8_t* block, char kind, uint16_t& length) {
  BlockReader header{block + sizeof kBlockMarker, block + kBlockHeaderBytes};
  const uint8_t blockKind = header.Byte();
  const uint16_t capacity = header.Word();
  length = header.Word();
  const uint16_t check = header.Word();
  const uint8_t* payload = block + kBlockHeaderBytes;
  if (blockKind != static_cast<uint8_t>(kind) || length > capacity ||
      check != BlockCheck(payload, length))
    return nullptr;
  return payload;
}

// The block of a board whose payload Encode(board, writer) writes, made by the compiler; Payload
// is what Encode counts with a null writer.
template <uint16_t Payload, uint16_t Capacity, typename Board, typename Encode>
constexpr Block<Payload> MakeBlock(char kind, const Board& board, Encode encode) {
  static_assert(Payload <= Capacity);
  Block<Payload> block{};
  BlockWriter writer{block.bytes + kBlockHeaderBytes, Payload};
  encode(board, writer);
  WriteBlockHeader(block.bytes, kind, Capacity, writer.length);
  return block;
}

}  // namespace boardfile
