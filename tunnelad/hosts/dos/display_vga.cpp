// GraphicsDisplay straight on the VGA in mode 13h: pixels are bytes at A000h (reached through
// FS, which EnterGraphicsMode loads), the palette goes out through the DAC ports, and text is
// drawn by the BIOS's character service with the adapter's own 8 x 8 font. The DOS host
// (dos_main.cpp) sets the mode and serves the retrace, the keys, the clock and the end.
#include "tunnelad/display.h"
#include "tunnelad/display_rules.h"
#include "dos/machine.h"
#include "tunnelad/host.h"

namespace tunnelad {

namespace {

constexpr uint16_t kVideoSegment = 0xA000;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint8_t kDacComponentMask = 63;
constexpr uint16_t kTextRowBytes = kScreenWidth * kCellSize;
using display_rules::kScrollRows;
using display_rules::OnScreen;

struct Display {
  DisplayHost* host = nullptr;
  display_rules::TextCursor cursor;
  uint8_t ink = 15;
  uint32_t random = display_rules::kRandomStart;
};

Display display;

uint16_t Offset(int16_t x, int16_t y) { return static_cast<uint16_t>(y * kScreenWidth + x); }

// Scrolled here, since the BIOS would move all 25 rows.
void ScrollUp() {
  dos::MoveDownFar(kVideoSegment, 0, kTextRowBytes, (kScrollRows - 1) * kTextRowBytes);
  dos::FillFar(kVideoSegment, (kScrollRows - 1) * kTextRowBytes, 0, kTextRowBytes);
}

// The BIOS draws the whole cell, ink on 0, and leaves its cursor where it was (function 09h,
// which the teletype draws with); the display keeps its own cursor, so that neither the
// teletype's wrap nor its scroll of all 25 rows can come into play.
void DrawCell(uint8_t code) {
  dos::Interrupt<0x10>({dos::High(0x02, 0), 0, 0,
                        dos::High(static_cast<uint8_t>(display.cursor.row - 1),
                                  static_cast<uint8_t>(display.cursor.column - 1))});
  dos::Interrupt<0x10>({dos::High(0x09, code), display.ink, 1});
}

}  // namespace

void StartDisplay(DisplayHost& host) {
  display = Display{};
  display.host = &host;
}

bool EnterGraphicsMode() {
  if (!display.host->EnterMode()) {
    display.host->ReportFailure(
        "Illegal function call in EnterGraphicsMode, at start-up\n"
        "Hit any key to return to system\n");
    return false;
  }
  // The mode set has loaded the default palette.
  dos::SetVideoSegment(kVideoSegment);
  ClearGraphics();
  return true;
}

void ClearGraphics() {
  dos::FillFar(kVideoSegment, 0, 0, static_cast<uint16_t>(kScreenPixels));
  display.cursor = {};
}

void SetInk(int16_t colour) { display.ink = static_cast<uint8_t>(colour); }

void PlaceCursor(int16_t row, int16_t column) { display.cursor = {row, column}; }

void PrintText(const char* text, int16_t length) {
  display_rules::LayOutText(display.cursor, text, length, DrawCell, ScrollUp);
}

void PutPixel(int16_t x, int16_t y, int16_t colour) {
  if (OnScreen(x, y)) dos::PokeVideo(Offset(x, y), static_cast<uint8_t>(colour));
}

int16_t GetPixel(int16_t x, int16_t y) {
  return OnScreen(x, y) ? dos::PeekVideo(Offset(x, y)) : int16_t{-1};
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  for (int16_t y = y1; y <= y2; ++y)
    dos::FillFar(kVideoSegment, Offset(x1, y), static_cast<uint8_t>(colour),
                 static_cast<uint16_t>(x2 - x1 + 1));
}

void SaveBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, PixelBlock& block) {
  const display_rules::Corner at = display_rules::SizeBlock(x1, y1, x2, y2, block);
  for (int16_t y = 0; y < block.height; ++y)
    dos::CopyFromFar(block.pixels + y * block.width, kVideoSegment,
                     Offset(at.left, static_cast<int16_t>(at.top + y)),
                     static_cast<uint16_t>(block.width));
}

void RestoreBlock(int16_t x, int16_t y, const PixelBlock& block) {
  for (int16_t row = 0; row < block.height; ++row)
    dos::CopyToFar(kVideoSegment, Offset(x, y + row), block.pixels + row * block.width,
                   static_cast<uint16_t>(block.width));
}

void PaletteEntry(int16_t index, int16_t red, int16_t green, int16_t blue) {
  dos::OutPort(kDacWriteIndex, static_cast<uint8_t>(index));
  dos::OutPort(kDacData, static_cast<uint8_t>(red) & kDacComponentMask);
  dos::OutPort(kDacData, static_cast<uint8_t>(green) & kDacComponentMask);
  dos::OutPort(kDacData, static_cast<uint8_t>(blue) & kDacComponentMask);
}

void WaitRetrace() { display.host->WaitRetrace(); }

KeyString PollKey() { return display.host->PollKey(); }

float ReadClock() { return display_rules::ClockSeconds(display.host->ReadClock()); }

float NextRandom() {
  display.random = display_rules::NextRandomState(display.random);
  return display_rules::RandomValue(display.random);
}

void EndProgram() { display.host->EndProgram(); }

}  // namespace tunnelad
