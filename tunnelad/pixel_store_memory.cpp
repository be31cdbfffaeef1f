// The pixel store (vga/pixel_store.h) in memory, for today's hosts: a frame buffer and a palette
// that the hosts read through ScreenPixels and ScreenPalette (host.h), and text drawn from an
// 8 x 8 font.
#include "tunnelad/display.h"
#include "tunnelad/font.h"
#include "tunnelad/host.h"
#include "vga/pixel_store.h"

namespace tunnelad {

namespace {

uint8_t pixels[kScreenPixels];
uint8_t palette[kPaletteEntries * 3];
// Chosen by a host before the program starts, so Reset leaves it.
const uint8_t (*textFont)[8] = kFont8x8;

// The VGA's 256-colour start-up palette: the 16 text colours, a grey ramp, nine blocks of 24 hues
// (three brightnesses at three saturations each), then black.
struct DefaultPaletteTable {
  uint8_t rgb[kPaletteEntries * 3] = {};

  constexpr DefaultPaletteTable() {
    constexpr uint8_t text[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                     {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                     {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                     {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    constexpr uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    // The five levels a hue block mixes, from its floor to its peak.
    constexpr uint8_t levels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    // One turn of the colour wheel from blue through magenta, red, yellow and green back to
    // blue, as level numbers of red, green and blue.
    constexpr uint8_t wheel[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    for (int i = 0; i < 16; ++i)
      for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = text[i][c];
    for (int i = 0; i < 16; ++i)
      for (int c = 0; c < 3; ++c) rgb[(16 + i) * 3 + c] = grey[i];
    for (int block = 0; block < 9; ++block)
      for (int hue = 0; hue < 24; ++hue)
        for (int c = 0; c < 3; ++c)
          rgb[(32 + block * 24 + hue) * 3 + c] = levels[block][wheel[hue][c]];
  }
};

constexpr DefaultPaletteTable kDefaultPalette;

}  // namespace

void UseTextFont(const uint8_t (*glyphs)[8]) { textFont = glyphs; }

const uint8_t* ScreenPixels() { return pixels; }
const uint8_t* ScreenPalette() { return palette; }

}  // namespace tunnelad

namespace vga::pixel_store {

using tunnelad::kCellSize;
using tunnelad::kDefaultPalette;
using tunnelad::kScreenWidth;
using tunnelad::palette;
using tunnelad::pixels;
using tunnelad::textFont;

void Reset() {
  runtime::FillBytes(pixels, 0, sizeof pixels);
  runtime::FillBytes(palette, 0, sizeof palette);
}

void ModeEntered() { runtime::CopyBytes(palette, kDefaultPalette.rgb, sizeof palette); }

void Write(uint16_t at, uint8_t colour) { pixels[at] = colour; }
uint8_t Read(uint16_t at) { return pixels[at]; }
void Fill(uint16_t at, uint8_t colour, uint16_t count) {
  runtime::FillBytes(pixels + at, colour, count);
}
void WriteSpan(uint16_t at, const uint8_t* from, uint16_t count) {
  runtime::CopyBytes(pixels + at, from, count);
}
void ReadSpan(uint16_t at, uint8_t* to, uint16_t count) {
  runtime::CopyBytes(to, pixels + at, count);
}
void MoveDown(uint16_t to, uint16_t from, uint16_t count) {
  runtime::CopyBytes(pixels + to, pixels + from, count);
}

void SetDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t* entry = palette + index * 3;
  entry[0] = red;
  entry[1] = green;
  entry[2] = blue;
}

void DrawCell(uint8_t row, uint8_t column, uint8_t code, uint8_t ink) {
  uint8_t* cell = pixels + row * kCellSize * kScreenWidth + column * kCellSize;
  const uint8_t* glyph = textFont[code];
  for (int y = 0; y < kCellSize; ++y) {
    const uint8_t bits = glyph[y];
    for (int x = 0; x < kCellSize; ++x) cell[y * kScreenWidth + x] = (bits & (0x80 >> x)) ? ink : 0;
  }
}

}  // namespace vga::pixel_store
