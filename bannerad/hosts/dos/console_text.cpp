// TextConsole straight on the PC's text video buffer: cells are stored at B800h (B000h in the
// monochrome mode 7) through FS, and the BIOS moves the hardware cursor once a write, so that
// the visible cursor stands where the console's does whenever no operation runs. The screen
// found at start is kept as it is until the ad clears it. The DOS host (dos_main.cpp) answers
// for the mode, the break and the end of the program, and lets each frame's delay pass.
#include "bannerad/console.h"
#include "bannerad/console_rules.h"
#include "dos/machine.h"
#include "dos/text_screen.h"
#include "bannerad/host.h"

namespace {

using console_rules::kBlank;
using console_rules::kBytesPerCell;

struct Console {
  ConsoleHost* host = nullptr;
  uint8_t width = 80;
  uint8_t height = 25;
  uint8_t column = 1;
  uint8_t row = 1;
  uint8_t currentAttribute = 0x07;
  uint16_t segment = dos::kColourTextSegment;
  uint16_t delayMs = 0;  // noted by DelayMs, handed out by TakeDelayMs
  bool ended = false;
};

Console console;

uint16_t CellAt(uint8_t c, uint8_t r) {
  return static_cast<uint16_t>(((r - 1) * console.width + (c - 1)) * kBytesPerCell);
}

void ShowCursor() {
  dos::Interrupt<0x10>(
      {dos::High(0x02, 0), 0, 0,
       dos::High(static_cast<uint8_t>(console.row - 1), static_cast<uint8_t>(console.column - 1))});
}

void BlankRow(uint8_t r) {
  uint16_t cell = CellAt(1, r);
  for (uint8_t c = 0; c < console.width; ++c, cell += kBytesPerCell) {
    dos::PokeVideo(cell, kBlank);
    dos::PokeVideo(static_cast<uint16_t>(cell + 1), console.currentAttribute);
  }
}

void LineFeed() {
  if (console.row < console.height) {
    ++console.row;
    return;
  }
  const uint16_t rowBytes = static_cast<uint16_t>(console.width * kBytesPerCell);
  dos::MoveDownFar(console.segment, 0, rowBytes,
                   static_cast<uint16_t>((console.height - 1) * rowBytes));
  BlankRow(console.height);
}

void PutChar(uint8_t code) {
  console_rules::PutChar(
      code, console.column, console.width,
      [](uint8_t glyph) {
        const uint16_t cell = CellAt(console.column, console.row);
        dos::PokeVideo(cell, glyph);
        dos::PokeVideo(static_cast<uint16_t>(cell + 1), console.currentAttribute);
      },
      LineFeed);
}

void BreakCheck() {
  if (!console_rules::TakeBreak(*console.host, PutChar)) return;
  ShowCursor();
  console.ended = true;
  console.host->EndProgram(cli::kExitBreak);
}

using console_rules::Clamp;

}  // namespace

void ConsoleStart(ConsoleHost& host) {
  console = Console{};
  console.host = &host;
  const StartScreen start = host.Start();
  console.width = Clamp(start.width, kMaxColumns);
  console.height = Clamp(start.height, kMaxRows);
  console.currentAttribute = static_cast<uint8_t>(start.attribute & ~vga::kBlinkBit);
  console.segment = dos::TextSegment();
  dos::SetVideoSegment(console.segment);
  // The cursor as the BIOS has it: the screen is the user's until the ad clears it.
  const uint16_t at = dos::Interrupt<0x10>({dos::High(0x03, 0)}).dx;
  if (dos::LowByte(at) < console.width) console.column = static_cast<uint8_t>(dos::LowByte(at) + 1);
  if (dos::HighByte(at) < console.height) console.row = static_cast<uint8_t>(dos::HighByte(at) + 1);
  host.TakeBreak();
}

void ClearScreen() {
  if (console.ended) return;
  for (uint16_t r = 1; r <= console.height; ++r) BlankRow(static_cast<uint8_t>(r));
  console.column = 1;
  console.row = 1;
  ShowCursor();
}

void SetForeground(uint8_t colour) {
  if (console.ended) return;
  console.currentAttribute = console_rules::WithForeground(console.currentAttribute, colour);
}

void MoveCursor(uint8_t c, uint8_t r) {
  if (console.ended || c < 1 || c > console.width || r < 1 || r > console.height) return;
  console.column = c;
  console.row = r;
  ShowCursor();
}

void WriteText(const char* text, uint8_t length) {
  if (console.ended) return;
  for (uint8_t i = 0; i < length; ++i) PutChar(static_cast<uint8_t>(text[i]));
  ShowCursor();
  BreakCheck();
}

void WriteChar(char c) { WriteText(&c, 1); }

void NewLine() { WriteText("\r\n", 2); }

void DelayMs(uint16_t n) {
  if (console.ended) return;
  console.delayMs = console_rules::AddDelay(console.delayMs, n);
}

uint16_t TakeDelayMs() {
  const uint16_t n = console.delayMs;
  console.delayMs = 0;
  return n;
}

bool ProgramEnded() { return console.ended; }
