/*
 * Reduces a 320 x 200 frame to terminal cells, as braille characters or as code page 437 code and
 * attribute pairs. Both pictures take the same path: LayoutFor fixes the dot grid, FrameColours
 * expands the palette once, DotAt reduces each dot's block of pixels to one colour, and
 * OverlayText hands recognised text to the caller's put function. The overlay must come last,
 * since it replaces cells the dots have filled.
 */
#include "term/cell_picture.h"

#include <algorithm>

#include "cp437/cp437.h"
#include "term/colours.h"
#include "term/screen_text.h"
#include "vga/vga.h"

namespace term {

namespace {

constexpr char32_t kBrailleBlank = U'\u2800';
// Braille dot bits by row (0..3) and column (0..1) of the cell.
constexpr uint8_t kBrailleBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
constexpr uint8_t kUpperHalf = 0xDF, kLowerHalf = 0xDC, kFullBlock = 0xDB;
constexpr uint8_t kBlankAttribute = 0x07;

// The cell (c, r) of the layout, as the pixels it stands for; empty outside the picture.
struct PixelBox {
  int x0, y0, x1, y1;
};
// Cells in the margins give an empty box with x0 == x1, which OverlayText tests for. The far edges
// are clamped to the dot count, so a cell only partly filled with dots ends where the picture
// ends.
PixelBox CellBox(const DotLayout& l, int c, int r) {
  const int dx = (c - l.left) * l.dotsAcross, dy = (r - l.top) * l.dotsDown;
  if (dx < 0 || dy < 0 || dx >= l.dotsX || dy >= l.dotsY) return {0, 0, 0, 0};
  return {l.X0(dx), l.Y0(dy), l.X0(std::min(dx + l.dotsAcross, l.dotsX)),
          l.Y0(std::min(dy + l.dotsDown, l.dotsY))};
}
bool Inside(const ScreenGlyph& g, int x, int y) {
  return x >= g.x && x < g.x + g.width && y >= g.y && y < g.y + g.height;
}

// Draws the screen's text over a picture of columns x rows: each glyph in the cell holding
// its middle, blanks in the other cells whose middle it covers.
template <typename Put>
void OverlayText(const Frame& frame, const DotLayout& layout, int columns, int rows, Put put) {
  static ScreenGlyph glyphs[kMaxScreenGlyphs];
  const int count = FindScreenText(frame, glyphs);
  for (int i = 0; i < count; ++i) {
    const ScreenGlyph& g = glyphs[i];
    const int mx = g.x + (g.width - 1) / 2, my = g.y + (g.height - 1) / 2;
    // The cells around the glyph: those whose dots its pixels fall in, and one more each way.
    auto cellColumn = [&](int x) {
      // Multiplies before dividing to keep precision: with 160 dots in 80 columns, pixel 19 is dot
      // 9 and so column 4. The divisions round down, and the extra cell each way below makes up
      // for it.
      return layout.left + x * layout.dotsX / kFrameWidth / layout.dotsAcross;
    };
    auto cellRow = [&](int y) {
      return layout.top + y * layout.dotsY / kFrameHeight / layout.dotsDown;
    };
    const int c0 = std::max(0, cellColumn(g.x) - 1),
              c1 = std::min(columns - 1, cellColumn(g.x + g.width - 1) + 1);
    const int r0 = std::max(0, cellRow(g.y) - 1),
              r1 = std::min(rows - 1, cellRow(g.y + g.height - 1) + 1);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const PixelBox b = CellBox(layout, c, r);
        // Without this skip an empty box would be tested as pixel (0, 0), and a glyph there would
        // put blanks in the margin.
        if (b.x1 == b.x0) continue;
        const bool holdsMiddle = mx >= b.x0 && mx < b.x1 && my >= b.y0 && my < b.y1;
        // The cell holding the middle gets the character even where the blank test also matches.
        // When two glyphs' middles share a cell, the later glyph stays.
        if (holdsMiddle || Inside(g, (b.x0 + b.x1 - 1) / 2, (b.y0 + b.y1 - 1) / 2))
          put(r * columns + c, holdsMiddle ? g.code : uint8_t{' '}, FrameColour(frame, g.ink));
      }
  }
}

}  // namespace

uint32_t FrameColour(const Frame& frame, uint8_t index) {
  const uint8_t* p = frame.palette + index * 3;
  return Rgb(vga::Dac6To8(p[0]), vga::Dac6To8(p[1]), vga::Dac6To8(p[2]));
}

// The upper clamp gives each dot at least one pixel, and the lower one keeps X0 and Y0 from
// dividing by zero. For example, 200 x 60 cells of 2 x 4 dots are held to 320 x 200 dots, which
// take 160 x 50 cells and start at column 20, row 5.
DotLayout LayoutFor(int columns, int rows, int dotsAcross, int dotsDown) {
  DotLayout l;
  l.dotsAcross = dotsAcross, l.dotsDown = dotsDown;
  l.dotsX = std::clamp(columns * dotsAcross, 1, kFrameWidth);
  l.dotsY = std::clamp(rows * dotsDown, 1, kFrameHeight);
  l.cellsX = (l.dotsX + dotsAcross - 1) / dotsAcross;
  l.cellsY = (l.dotsY + dotsDown - 1) / dotsDown;
  l.left = std::max(0, (columns - l.cellsX) / 2);
  l.top = std::max(0, (rows - l.cellsY) / 2);
  return l;
}

FrameColours::FrameColours(const Frame& frame) {
  for (int i = 0; i < 256; ++i) rgb[i] = FrameColour(frame, static_cast<uint8_t>(i));
}

Dot DotAt(const Frame& frame, const FrameColours& colours, const DotLayout& layout, int dx,
          int dy) {
  Dot dot;
  int brightest = -1;
  for (int y = layout.Y0(dy); y < layout.Y0(dy + 1); ++y)
    for (int x = layout.X0(dx); x < layout.X0(dx + 1); ++x) {
      const uint32_t colour = colours.rgb[frame.pixels[y * kFrameWidth + x]];
      // Black is judged by colour and not by palette index, so any entry set to black is unlit. On
      // equal brightness the first pixel in row order stays.
      if (colour != 0 && Luma(colour) > brightest) dot = {true, colour}, brightest = Luma(colour);
    }
  return dot;
}

void CellPicture(const Frame& frame, int columns, int rows, std::vector<Cell>& cells) {
  // Resets every cell, so margins and cells without a lit dot keep the default Cell and nothing
  // remains of the previous picture.
  cells.assign(static_cast<size_t>(columns * rows), Cell{});
  const DotLayout layout = LayoutFor(columns, rows, 2, 4);
  const FrameColours colours(frame);
  for (int r = 0; r < layout.cellsY && layout.top + r < rows; ++r)
    for (int c = 0; c < layout.cellsX && layout.left + c < columns; ++c) {
      uint8_t bits = 0;
      Dot brightest;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) {
          const int dx = c * 2 + x, dy = r * 4 + y;
          if (dx >= layout.dotsX || dy >= layout.dotsY) continue;
          const Dot dot = DotAt(frame, colours, layout, dx, dy);
          if (!dot.lit) continue;
          // The bits add up to the offset from the blank pattern: the top left and bottom right
          // dots give 0x01 | 0x80 = 0x81, hence U+2881.
          bits |= kBrailleBit[y][x];
          if (!brightest.lit || Luma(dot.colour) > Luma(brightest.colour)) brightest = dot;
        }
      if (bits != 0)
        cells[static_cast<size_t>((layout.top + r) * columns + layout.left + c)] = {
            kBrailleBlank + bits, brightest.colour, 0};
    }
  if (layout.FullSize()) return;
  OverlayText(frame, layout, columns, rows, [&](int at, uint8_t code, uint32_t ink) {
    cells[static_cast<size_t>(at)] = {code == ' ' ? U' ' : cp437::Cp437ToUnicode(code), ink, 0};
  });
}

void Cp437Picture(const Frame& frame, uint8_t cells[kCp437Columns * kCp437Rows * 2]) {
  // This layout is 80 x 50 dots of 4 x 4 pixels with no margin, so c and 2 * r serve directly as
  // dot coordinates.
  const DotLayout layout = LayoutFor(kCp437Columns, kCp437Rows, 1, 2);
  const FrameColours colours(frame);
  for (int r = 0; r < kCp437Rows; ++r)
    for (int c = 0; c < kCp437Columns; ++c) {
      // An unlit dot has colour 0 and becomes 0, while a lit one never does, so the tests for 0
      // below tell lit halves from unlit ones. Two unlit halves leave the blank as set.
      const uint8_t top = NearestTextColour(DotAt(frame, colours, layout, c, 2 * r).colour);
      const uint8_t bottom = NearestTextColour(DotAt(frame, colours, layout, c, 2 * r + 1).colour);
      uint8_t code = ' ', attribute = kBlankAttribute;
      if (top == bottom && top != 0) {
        code = kFullBlock, attribute = top;
      } else if (bottom == 0 && top != 0) {
        code = kUpperHalf, attribute = top;
      } else if (top == 0 && bottom != 0) {
        code = kLowerHalf, attribute = bottom;
      } else if (top != bottom) {
        // Backgrounds are the eight dark colours: the half that cannot be one is the
        // foreground, and when neither can, one is drawn in its dark twin (dark grey's twin
        // is black, so that one stays the foreground).
        const bool topForeground = bottom < 8 || (top >= 8 && (bottom & 7) != 0);
        // Top 12 over bottom 9 keeps the top as foreground and darkens the bottom to 1, attribute
        // 0x1C. Top 12 over bottom 8 makes the bottom the foreground and darkens the top to 4,
        // attribute 0x48.
        code = topForeground ? kUpperHalf : kLowerHalf;
        const uint8_t fg = topForeground ? top : bottom, bg = topForeground ? bottom : top;
        attribute = static_cast<uint8_t>(fg | (bg & 7) << 4);
      }
      cells[(r * kCp437Columns + c) * 2] = code;
      cells[(r * kCp437Columns + c) * 2 + 1] = attribute;
    }
  OverlayText(frame, layout, kCp437Columns, kCp437Rows, [&](int at, uint8_t code, uint32_t ink) {
    // The index counts cells, and each cell is two bytes, code first.
    cells[at * 2] = code;
    cells[at * 2 + 1] = code == ' ' ? kBlankAttribute : NearestTextColour(ink);
  });
}

}  // namespace term
