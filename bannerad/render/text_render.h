// Draws a text screen the way the VGA shows its 80 x 25 colour text mode: each cell 9 x 16
// pixels, the glyph from the 8 x 16 font, foreground and background from the attribute, blink
// in the attribute's top bit. The browser page paints its canvas with it and a PNG writer can
// take the same pixels, so every picture of the banner ad shows the same glyphs.
//
// The output is one byte a pixel holding a colour number 0..15, row by row; vga::kTextColours
// turns a number into the VGA's default 8-bit red, green and blue.
#pragma once

#include <cstdint>

namespace bannerad {

constexpr int kTextCellWidth = 9;    // pixels across a cell; the glyph fills the first 8
constexpr int kTextCellHeight = 16;  // pixels down a cell
// Pixels across and down a screen of the given cells.
constexpr int TextPixelsWide(int columns) { return columns * kTextCellWidth; }
constexpr int TextPixelsHigh(int rows) { return rows * kTextCellHeight; }

// Draws columns x rows cells (code, attribute; row by row) into pixels, which holds
// TextPixelsWide(columns) x TextPixelsHigh(rows) bytes. blinkShown is the phase of the blink:
// when false, a cell with the blink bit shows its background only.
void RenderTextScreen(const uint8_t* cells, int columns, int rows, bool blinkShown,
                      uint8_t* pixels);

}  // namespace bannerad
