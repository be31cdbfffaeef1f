/*
 * Converts the PC's text cells into Unicode cells with RGB colours, and a cell's character back
 * into the bytes a terminal is sent. Going in, each code and attribute pair is looked up directly;
 * going out as code page 437 needs the reverse, a table sorted by code point and searched by
 * halves.
 */
#include "term/cell.h"

#include <algorithm>
#include <array>
#include <utility>

#include "cp437/cp437.h"
#include "vga/vga.h"

namespace term {

namespace {

// Code page 437 by code point, for the way back from a cell's character to its code.
struct Cp437Codes {
  std::array<std::pair<char32_t, uint8_t>, 256> byCodePoint;
  Cp437Codes() {
    for (int code = 0; code < 256; ++code)
      byCodePoint[static_cast<size_t>(code)] = {cp437::Cp437ToUnicode(static_cast<uint8_t>(code)),
                                                static_cast<uint8_t>(code)};
    // CodeOf's binary search needs this order. Being stable, the sort would leave the lowest code
    // first if two codes shared a character, and lower_bound finds the first.
    std::stable_sort(byCodePoint.begin(), byCodePoint.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  // The code of ch's glyph; a blank for a character the code page lacks.
  uint8_t CodeOf(char32_t ch) const {
    const auto it = std::lower_bound(byCodePoint.begin(), byCodePoint.end(), ch,
                                     [](const auto& entry, char32_t c) { return entry.first < c; });
    return it != byCodePoint.end() && it->first == ch ? it->second : uint8_t{' '};
  }
};

}  // namespace

uint32_t TextColourRgb(int n) {
  const uint8_t* rgb = vga::kTextColours[n & vga::kForegroundMask];
  return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

void CellsOfTextScreen(const uint8_t* codesAndAttributes, size_t count, Cell* cells) {
  for (size_t i = 0; i < count; ++i) {
    // Two bytes a cell, code first. Attribute 9Eh, for example, gives foreground 14, background 1
    // and blink.
    const uint8_t code = codesAndAttributes[i * 2], attribute = codesAndAttributes[i * 2 + 1];
    cells[i] = Cell{cp437::Cp437ToUnicode(code), TextColourRgb(attribute & vga::kForegroundMask),
                    TextColourRgb((attribute & vga::kBackgroundMask) >> 4),
                    (attribute & vga::kBlinkBit) != 0};
  }
}

void AppendCharacter(char32_t ch, Charset charset, std::string& out) {
  if (charset == Charset::kCp437) {
    // Built and sorted once, on the first code page 437 character, then shared by later calls.
    static const Cp437Codes codes;
    const uint8_t code = codes.CodeOf(ch);
    out += static_cast<char>(code < 0x20 || code == 0x7F ? ' ' : code);
    return;
  }
  char bytes[4];
  // The bytes carry no terminating zero, so the returned length decides how many are appended.
  out.append(bytes, static_cast<size_t>(cp437::EncodeUtf8(ch, bytes)));
}

}  // namespace term
