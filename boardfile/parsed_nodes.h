// What the board file and its sections share of the parsed TOML: where a node stands in the
// file, and the code points of its UTF-8, which the parser has already checked. Private to the
// reader (board_file.cpp, board_section.cpp, the TOML parser); the public header keeps the tree
// out of sight.
#pragma once

#include <span>
#include <string_view>

#include "boardfile/board_file.h"
#include "boardfile/toml_tree.h"

namespace boardfile {

// Printable ASCII runs from kFirstPrintable up to, not including, kDelete.
constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7F;

inline FilePlace PlaceOf(const TomlNode& node) { return node.place; }

// The index of a table's first key that is not among known, in the order of the keys' bytes
// (the order a fault has always named the first of several), or kAllKnown.
constexpr size_t kAllKnown = static_cast<size_t>(-1);
inline size_t FirstOtherKey(const TomlNode& table, std::span<const std::string_view> known) {
  size_t first = kAllKnown;
  for (size_t i = 0; i < table.keys.size(); ++i) {
    bool isKnown = false;
    for (std::string_view k : known) isKnown = isKnown || table.keys[i] == k;
    if (!isKnown && (first == kAllKnown || table.keys[i] < table.keys[first])) first = i;
  }
  return first;
}

// The next code point of valid UTF-8, moving at on.
inline char32_t DecodeUtf8(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  ++at;
  for (; extra > 0 && at < text.size(); --extra) cp = (cp << 6) | (byte(at++) & 0x3F);
  return cp;
}

}  // namespace boardfile
