// GraphicsDisplay, once for every build: the rules of the screen (clipping, the saved block's
// rectangle, how text runs over the grid and scrolls, the fixed random sequence) over the
// pixel store the build links (vga/pixel_store.h), and the host (host.h) for the mode, the keys,
// the clock and the end.
#include "tunnelad/display.h"

#include "vga/pixel_store.h"

namespace tunnelad {

namespace {

namespace pixel_store = vga::pixel_store;

constexpr uint32_t kRandomStart = 0x050000;  // the generator's state when a program loads
constexpr int16_t kScrollRows = 24;          // text rows that move up when a line runs off row 24
constexpr uint16_t kTextRowBytes = kScreenWidth * kCellSize;
constexpr uint8_t kDacComponentMask = 63;  // the DAC keeps the low six bits of a component

struct TextCursor {
  int16_t row = 1;
  int16_t column = 1;
};

struct Display {
  DisplayHost* host = nullptr;
  TextCursor cursor;
  uint8_t ink = 15;
  uint32_t random = kRandomStart;
};

Display display;

bool OnScreen(int16_t x, int16_t y) {
  // As unsigned, a negative coordinate is larger than any on the screen: one test a side.
  return static_cast<uint16_t>(y) < static_cast<uint16_t>(kScreenHeight) &&
         static_cast<uint16_t>(x) < static_cast<uint16_t>(kScreenWidth);
}

uint16_t Offset(int16_t x, int16_t y) { return static_cast<uint16_t>(y * kScreenWidth + x); }

// Text rows 2..24 up one row, row 24 blank, as the BIOS scrolls; done here, since the BIOS
// would move all 25 rows.
void ScrollUp() {
  pixel_store::MoveDown(0, kTextRowBytes, (kScrollRows - 1) * kTextRowBytes);
  pixel_store::Fill((kScrollRows - 1) * kTextRowBytes, 0, kTextRowBytes);
}

// Starts a new text line; past row 24 the text scrolls.
void NewTextLine() {
  TextCursor& cursor = display.cursor;
  cursor.column = 1;
  if (cursor.row < kScrollRows) {
    ++cursor.row;
    return;
  }
  ScrollUp();
  cursor.row = kScrollRows;
}

}  // namespace

void StartDisplay(DisplayHost& host) {
  display = Display{};
  display.host = &host;
  pixel_store::Reset();
}

bool EnterGraphicsMode() {
  if (!display.host->OpenScreen()) {
    display.host->ReportFailure(
        "Illegal function call in EnterGraphicsMode, at start-up\n"
        "Hit any key to return to system\n");
    return false;
  }
  pixel_store::ModeEntered();
  ClearGraphics();
  return true;
}

void ClearGraphics() {
  pixel_store::Fill(0, 0, static_cast<uint16_t>(kScreenPixels));
  display.cursor = {};
}

void SetInk(int16_t colour) { display.ink = static_cast<uint8_t>(colour); }

void PlaceCursor(int16_t row, int16_t column) { display.cursor = {row, column}; }

// A text that does not fit the rest of the row starts on a new one, a full row wraps, and a
// new line follows. Each character rewrites its whole cell; the display keeps its own cursor.
void PrintText(const char* text, int16_t length) {
  TextCursor& cursor = display.cursor;
  if (cursor.column != 1 && length > kTextColumns + 1 - cursor.column) NewTextLine();
  for (int16_t i = 0; i < length; ++i) {
    if (cursor.column > kTextColumns) NewTextLine();
    pixel_store::DrawCell(static_cast<uint8_t>(cursor.row - 1),
                          static_cast<uint8_t>(cursor.column - 1), static_cast<uint8_t>(text[i]),
                          display.ink);
    ++cursor.column;
  }
  NewTextLine();
}

void PutPixel(int16_t x, int16_t y, int16_t colour) {
  if (OnScreen(x, y)) pixel_store::Write(Offset(x, y), static_cast<uint8_t>(colour));
}

int16_t GetPixel(int16_t x, int16_t y) {
  return OnScreen(x, y) ? pixel_store::Read(Offset(x, y)) : int16_t{-1};
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  for (int16_t y = y1; y <= y2; ++y)
    pixel_store::Fill(Offset(x1, y), static_cast<uint8_t>(colour),
                      static_cast<uint16_t>(x2 - x1 + 1));
}

void SaveBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, PixelBlock& block) {
  block.width = static_cast<int16_t>((x2 > x1 ? x2 - x1 : x1 - x2) + 1);
  block.height = static_cast<int16_t>((y2 > y1 ? y2 - y1 : y1 - y2) + 1);
  const int16_t left = x1 < x2 ? x1 : x2;
  const int16_t top = y1 < y2 ? y1 : y2;
  for (int16_t y = 0; y < block.height; ++y)
    pixel_store::ReadSpan(Offset(left, static_cast<int16_t>(top + y)),
                          block.pixels + y * block.width, static_cast<uint16_t>(block.width));
}

void RestoreBlock(int16_t x, int16_t y, const PixelBlock& block) {
  for (int16_t row = 0; row < block.height; ++row)
    pixel_store::WriteSpan(Offset(x, static_cast<int16_t>(y + row)),
                           block.pixels + row * block.width, static_cast<uint16_t>(block.width));
}

void PaletteEntry(int16_t index, int16_t red, int16_t green, int16_t blue) {
  pixel_store::SetDac(static_cast<uint8_t>(index), static_cast<uint8_t>(red) & kDacComponentMask,
                      static_cast<uint8_t>(green) & kDacComponentMask,
                      static_cast<uint8_t>(blue) & kDacComponentMask);
}

KeyString PollKey() { return display.host->TakeKey(); }

TimeOfDay ReadClock() { return display.host->TimeNow(); }

float ClockSeconds(const TimeOfDay& t) {
  double hundredths = ((t.hours * 60.0 + t.minutes) * 60.0 + t.seconds) * 100.0 + t.hundredths;
  return static_cast<float>(hundredths / 100.0);
}

float NextRandom() {
  constexpr uint32_t kMultiplier = 0xFD43FD;
  constexpr uint32_t kIncrement = 0xC39EC3;
  constexpr uint32_t kMask = 0xFFFFFF;  // 24-bit state
  constexpr float kScale = 1.0f / 16777216.0f;
  display.random = (display.random * kMultiplier + kIncrement) & kMask;
  return static_cast<float>(display.random) * kScale;
}

void EndProgram() { display.host->CloseScreen(); }

}  // namespace tunnelad
