// GraphicsDisplay on an in-memory frame buffer, shared by today's hosts. Pixel and text
// operations work on the buffer directly; presenting, the retrace, keys, the clock and the
// end of the program are the host's.
#include "tunnelad/display.h"
#include "tunnelad/display_rules.h"
#include "tunnelad/font.h"
#include "tunnelad/host.h"

namespace tunnelad {

namespace {

using display_rules::kScrollRows;

struct Machine {
  DisplayHost* host = nullptr;
  uint8_t pixels[kScreenPixels] = {};
  uint8_t palette[kPaletteEntries * 3] = {};
  display_rules::TextCursor cursor;
  uint8_t ink = 15;
  uint32_t random = display_rules::kRandomStart;
};

Machine machine;
// Outside Machine, since a host chooses it before StartDisplay resets the machine.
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

// Text rows 2..24 up one row, row 24 blank.
void ScrollUp() {
  constexpr int kRowBytes = kScreenWidth * kCellSize;
  CopyBytes(machine.pixels, machine.pixels + kRowBytes, (kScrollRows - 1) * kRowBytes);
  FillBytes(machine.pixels + (kScrollRows - 1) * kRowBytes, 0, kRowBytes);
}

// Rewrites the whole cell under the cursor: ink where the glyph has a dot, 0 elsewhere.
void DrawCell(uint8_t code) {
  uint8_t* cell = machine.pixels + (machine.cursor.row - 1) * kCellSize * kScreenWidth +
                  (machine.cursor.column - 1) * kCellSize;
  const uint8_t* glyph = textFont[code];
  for (int y = 0; y < kCellSize; ++y) {
    uint8_t bits = glyph[y];
    for (int x = 0; x < kCellSize; ++x)
      cell[y * kScreenWidth + x] = (bits & (0x80 >> x)) ? machine.ink : 0;
  }
}

using display_rules::OnScreen;

}  // namespace

void UseTextFont(const uint8_t (*glyphs)[8]) { textFont = glyphs; }

void StartDisplay(DisplayHost& host) {
  machine = Machine{};
  machine.host = &host;
}

bool EnterGraphicsMode() {
  if (!machine.host->EnterMode()) {
    machine.host->ReportFailure(
        "Illegal function call in EnterGraphicsMode, at start-up\n"
        "Hit any key to return to system\n");
    return false;
  }
  CopyBytes(machine.palette, kDefaultPalette.rgb, sizeof machine.palette);
  ClearGraphics();
  return true;
}

void ClearGraphics() {
  FillBytes(machine.pixels, 0, sizeof machine.pixels);
  machine.cursor = {};
}

void SetInk(int16_t colour) { machine.ink = static_cast<uint8_t>(colour); }

void PlaceCursor(int16_t row, int16_t column) { machine.cursor = {row, column}; }

void PrintText(const char* text, int16_t length) {
  display_rules::LayOutText(machine.cursor, text, length, DrawCell, ScrollUp);
}

void PutPixel(int16_t x, int16_t y, int16_t colour) {
  if (OnScreen(x, y)) machine.pixels[y * kScreenWidth + x] = static_cast<uint8_t>(colour);
}

int16_t GetPixel(int16_t x, int16_t y) {
  return OnScreen(x, y) ? machine.pixels[y * kScreenWidth + x] : int16_t{-1};
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  for (int16_t y = y1; y <= y2; ++y)
    FillBytes(machine.pixels + y * kScreenWidth + x1, static_cast<uint8_t>(colour), x2 - x1 + 1);
}

void SaveBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, PixelBlock& block) {
  const display_rules::Corner at = display_rules::SizeBlock(x1, y1, x2, y2, block);
  for (int16_t y = 0; y < block.height; ++y)
    CopyBytes(block.pixels + y * block.width,
              machine.pixels + (at.top + y) * kScreenWidth + at.left, block.width);
}

void RestoreBlock(int16_t x, int16_t y, const PixelBlock& block) {
  for (int16_t row = 0; row < block.height; ++row)
    CopyBytes(machine.pixels + (y + row) * kScreenWidth + x, block.pixels + row * block.width,
              block.width);
}

void PaletteEntry(int16_t index, int16_t red, int16_t green, int16_t blue) {
  // The DAC keeps the low six bits of each component byte.
  uint8_t* entry = machine.palette + static_cast<uint8_t>(index) * 3;
  entry[0] = static_cast<uint8_t>(red) & 63;
  entry[1] = static_cast<uint8_t>(green) & 63;
  entry[2] = static_cast<uint8_t>(blue) & 63;
}

void WaitRetrace() { machine.host->WaitRetrace(); }

KeyString PollKey() { return machine.host->PollKey(); }

float ReadClock() { return display_rules::ClockSeconds(machine.host->ReadClock()); }

float NextRandom() {
  machine.random = display_rules::NextRandomState(machine.random);
  return display_rules::RandomValue(machine.random);
}

void EndProgram() { machine.host->EndProgram(); }

const uint8_t* ScreenPixels() { return machine.pixels; }
const uint8_t* ScreenPalette() { return machine.palette; }

}  // namespace tunnelad
