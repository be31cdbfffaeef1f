// The rules that turn the tunnel ad's frame into terminal cells, for the cells and cp437 drawings
// and for the tests that check what a terminal shows.
//
// A pixel is lit when its palette colour is not black. The picture is a grid of dots (braille,
// 2 x 4 a cell) or of half blocks (1 x 2 a cell), as many as fit the terminal up to one a
// pixel, centred; each dot stands for a block of pixels and is lit when any of them is, so a
// lone pixel is never lost. A cell's colour is its brightest lit pixel's, so a lone dot keeps
// its own colour instead of being averaged into the black around it. Below one dot a pixel,
// the title, number and credit line are recognised in the frame (screen_text.h) and drawn as
// characters in their ink over the dots.
#pragma once

#include <cstdint>
#include <vector>

#include "term/cell.h"
#include "term/colours.h"
#include "term/frame.h"

namespace term {

constexpr int kCp437Columns = 80;
constexpr int kCp437Rows = 25;

// 0xRRGGBB of palette entry index, 8 bits a channel.
uint32_t FrameColour(const Frame& frame, uint8_t index);

// Where the picture lies in a terminal of columns x rows, with dotsAcross x dotsDown dots a
// cell: the dots in all, and the first cell of the picture (0-based).
struct DotLayout {
  int dotsX = 0, dotsY = 0;  // at most one a pixel
  int cellsX = 0, cellsY = 0;
  int left = 0, top = 0;
  int dotsAcross = 2, dotsDown = 4;

  // The pixels dot (dx, dy) stands for: x in [x0, x1), y in [y0, y1).
  int X0(int dx) const { return dx * kFrameWidth / dotsX; }
  int Y0(int dy) const { return dy * kFrameHeight / dotsY; }
  bool FullSize() const { return dotsX == kFrameWidth && dotsY == kFrameHeight; }
};
DotLayout LayoutFor(int columns, int rows, int dotsAcross, int dotsDown);

// The frame's 256 palette colours as FrameColour gives them.
struct FrameColours {
  uint32_t rgb[256];
  explicit FrameColours(const Frame& frame);
};

// What one dot shows: lit or not, and the brightest lit pixel's colour.
struct Dot {
  bool lit = false;
  uint32_t colour = 0;
};
Dot DotAt(const Frame& frame, const FrameColours& colours, const DotLayout& layout, int dx, int dy);

// The cells drawing of frame in a terminal of columns x rows, row by row.
void CellPicture(const Frame& frame, int columns, int rows, std::vector<Cell>& cells);

// The cp437 drawing: 80 x 25 cells of (character code, attribute), bright foregrounds, the
// eight dark backgrounds, no blink.
void Cp437Picture(const Frame& frame, uint8_t cells[kCp437Columns * kCp437Rows * 2]);

}  // namespace term
