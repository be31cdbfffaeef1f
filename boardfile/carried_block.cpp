#include "boardfile/carried_block.h"

#include <cstdio>
#include <string>

#include "boardfile/board_block.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace boardfile {

namespace {

// The end of this program's file: as much as a block can take.
bool ReadOwnTail(std::string& tail) {
#if defined(_WIN32)
  wchar_t path[32768];
  const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
  if (length == 0 || length >= 32768) return false;
  std::FILE* file = _wfopen(path, L"rb");
  if (file == nullptr) return false;
  constexpr long kMost = kBlockHeaderBytes + 0xFFFF;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  const long start = size > kMost ? size - kMost : 0;
  std::fseek(file, start, SEEK_SET);
  tail.resize(static_cast<size_t>(size - start));
  const bool read = std::fread(tail.data(), 1, tail.size(), file) == tail.size();
  std::fclose(file);
  return read;
#else
  (void)tail;
  return false;
#endif
}

// Whether a block's marker starts at bytes. Compared a byte at a time, so that the marker's
// bytes stand nowhere in the program but in its block, where the board tool looks for them.
constexpr bool MarkerAt(const char* bytes) {
  return bytes[0] == '\x1A' && bytes[1] == 'B' && bytes[2] == 'O' && bytes[3] == 'A' &&
         bytes[4] == 'R';
}
static_assert(MarkerAt(kBlockMarker));

}  // namespace

const uint8_t* CarriedPayload(char kind, uint16_t& length, bool& damaged) {
  static std::string tail;
  damaged = false;
  if (!ReadOwnTail(tail)) return nullptr;
  // The board tool fills only a program whose one marker is its block's.
  size_t at = 0;
  while (at + sizeof kBlockMarker <= tail.size() && !MarkerAt(tail.data() + at)) ++at;
  if (at + sizeof kBlockMarker > tail.size()) return nullptr;
  const auto* block = reinterpret_cast<const uint8_t*>(tail.data() + at);
  const size_t left = tail.size() - at;
  const uint8_t* payload = left < kBlockHeaderBytes ? nullptr : BlockPayload(block, kind, length);
  if (payload == nullptr || left != kBlockHeaderBytes + size_t{length}) {
    damaged = true;
    return nullptr;
  }
  return payload;
}

}  // namespace boardfile
