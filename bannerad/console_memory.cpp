// The in-memory TextConsole: the cells live in a fixed array shaped like the PC's text video
// buffer, and the host is asked only for the screen found at start and about Ctrl-Break.
// All of its state is one value, so that ConsoleStart resets it with one assignment.
#include "bannerad/console.h"
#include "bannerad/console_rules.h"
#include "bannerad/host.h"
#include "bannerad/runtime.h"

namespace {

using console_rules::kBlank;
using console_rules::kBytesPerCell;
constexpr uint32_t kCellBytes = uint32_t{kMaxColumns} * kMaxRows * kBytesPerCell;

// Offsets into the cells in the smallest type that holds them: 16 bits for a DOS-sized screen.
template <bool kFitsSixteenBits>
struct OffsetFor {
  using Type = uint32_t;
};
template <>
struct OffsetFor<true> {
  using Type = uint16_t;
};
using CellOffset = OffsetFor<(kCellBytes <= 0xFFFF)>::Type;

struct Console {
  ConsoleHost* host = nullptr;
  uint8_t cells[kCellBytes] = {};
  uint8_t width = 80;
  uint8_t height = 25;
  uint8_t column = 1;
  uint8_t row = 1;
  uint8_t currentAttribute = 0x07;
  uint8_t startAttribute = 0x07;
  uint16_t delayMs = 0;  // noted by DelayMs, handed out by TakeDelayMs
  bool ended = false;
  uint8_t exitStatus = 0;
};

Console console;

uint8_t* CellAt(uint8_t c, uint8_t r) {
  const CellOffset offset = static_cast<CellOffset>(
      (static_cast<CellOffset>(r - 1) * console.width + (c - 1)) * kBytesPerCell);
  return &console.cells[offset];
}

void BlankRow(uint8_t r) {
  uint8_t* cell = CellAt(1, r);
  for (uint8_t c = 0; c < console.width; ++c, cell += kBytesPerCell) {
    cell[0] = kBlank;
    cell[1] = console.currentAttribute;
  }
}

void BlankScreen() {
  // A 16-bit count: an 8-bit one would never pass a height of 255.
  for (uint16_t r = 1; r <= console.height; ++r) BlankRow(static_cast<uint8_t>(r));
}

void LineFeed() {
  if (console.row < console.height) {
    ++console.row;
    return;
  }
  const CellOffset rowBytes = static_cast<CellOffset>(console.width * kBytesPerCell);
  MoveBytes(CellAt(1, 1), CellAt(1, 2), static_cast<size_t>(console.height - 1) * rowBytes);
  BlankRow(console.height);
}

void PutChar(uint8_t code) {
  console_rules::PutChar(
      code, console.column, console.width,
      [](uint8_t glyph) {
        uint8_t* cell = CellAt(console.column, console.row);
        cell[0] = glyph;
        cell[1] = console.currentAttribute;
      },
      LineFeed);
}

// Runs after the write's text is on the screen, so a break shows that text before "^C".
void BreakCheck() {
  if (!console_rules::TakeBreak(*console.host, PutChar)) return;
  console.ended = true;
  console.exitStatus = cli::kExitBreak;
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
  console.startAttribute = static_cast<uint8_t>(start.attribute & ~vga::kBlinkBit);
  console.currentAttribute = console.startAttribute;
  BlankScreen();
  // Breaks pressed before the program started do not count.
  host.TakeBreak();
}

void ClearScreen() {
  if (console.ended) return;
  BlankScreen();
  console.column = 1;
  console.row = 1;
}

void SetForeground(uint8_t colour) {
  if (console.ended) return;
  console.currentAttribute = console_rules::WithForeground(console.currentAttribute, colour);
}

void MoveCursor(uint8_t c, uint8_t r) {
  if (console.ended || c < 1 || c > console.width || r < 1 || r > console.height) return;
  console.column = c;
  console.row = r;
}

void WriteText(const char* text, uint8_t length) {
  if (console.ended) return;
  for (uint8_t i = 0; i < length; ++i) PutChar(static_cast<uint8_t>(text[i]));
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

const uint8_t* ScreenCells() { return console.cells; }
uint8_t ScreenWidth() { return console.width; }
uint8_t ScreenHeight() { return console.height; }
uint8_t CursorColumn() { return console.column; }
uint8_t CursorRow() { return console.row; }
uint8_t CurrentAttribute() { return console.currentAttribute; }
uint8_t StartAttribute() { return console.startAttribute; }
int ExitStatus() { return console.exitStatus; }
