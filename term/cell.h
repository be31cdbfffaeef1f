// The one cell model of this library: a character terminal's cell as a Unicode character in
// 24-bit foreground and background colours, blinking or not. The diffing writer takes these
// cells whatever the screen is made of; the PC's text cells (a code page 437 code and a VGA
// attribute) come in through CellsOfTextScreen, the tunnel's drawings make them directly.
//
// How a cell goes out is data of the writer, not of the cell: the charset (UTF-8, or the code
// page 437 byte that shows the character) and the colour depth (the 16 text colours, xterm's
// 256, or 24-bit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace term {

enum class Charset : uint8_t { kUtf8, kCp437 };
enum class Colours : uint8_t { k16, k256, kTrue };

struct Cell {
  char32_t ch = U' ';
  uint32_t fg = 0, bg = 0;  // 0xRRGGBB
  bool blink = false;
  bool operator==(const Cell&) const = default;
};

// A blank shows its background only: its foreground and blink are not seen.
inline bool Blank(const Cell& cell) { return cell.ch == U' '; }

// 0xRRGGBB of the VGA's text colour n (0..15).
uint32_t TextColourRgb(int n);

// The PC's text cells (character code, attribute) as cells: the code's glyph as Unicode, the
// attribute's foreground (0..15) and background (0..7) as their VGA colours, bit 7 as blink.
void CellsOfTextScreen(const uint8_t* codesAndAttributes, size_t count, Cell* cells);

// Appends the character as the terminal is sent it: UTF-8, or the code page 437 byte of its
// glyph, where codes below 20h and 7Fh, which would act as controls, and characters the code
// page lacks go as a blank.
void AppendCharacter(char32_t ch, Charset charset, std::string& out);

}  // namespace term
