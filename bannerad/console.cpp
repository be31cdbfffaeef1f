// TextConsole, the one implementation of console.h: the cursor, the current attribute, the
// character rules, the noted delay and the break check, over the cell store the build links
// (vga/cell_store.h: in memory, or the text video buffer on DOS). The host is asked only for the
// screen found at start and about Ctrl-Break. All of its state is one value, so that
// ConsoleStart resets it with one assignment.
#include "bannerad/console.h"

#include "bannerad/host.h"
#include "vga/cell_store.h"

namespace bannerad {

namespace {

namespace cell_store = vga::cell_store;
using CellOffset = cell_store::Offset;
using cell_store::kBlank;
using cell_store::kBytesPerCell;

struct Console {
  ConsoleHost* host = nullptr;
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

uint8_t Clamp(uint8_t value, uint8_t most) {
  return value < 1 ? uint8_t{1} : (value > most ? most : value);
}

CellOffset CellAt(uint8_t c, uint8_t r) {
  return static_cast<CellOffset>((static_cast<CellOffset>(r - 1) * console.width + (c - 1)) *
                                 kBytesPerCell);
}

void BlankRow(uint8_t r) {
  cell_store::Fill(CellAt(1, r), console.width, kBlank, console.currentAttribute);
}

void LineFeed() {
  if (console.row < console.height) {
    ++console.row;
    return;
  }
  const CellOffset rowBytes = static_cast<CellOffset>(console.width * kBytesPerCell);
  cell_store::MoveDown(0, rowBytes, static_cast<CellOffset>((console.height - 1) * rowBytes));
  BlankRow(console.height);
}

// CR and LF move the cursor, every other code is a glyph, and a glyph in the last column wraps
// at once.
void PutChar(uint8_t code) {
  if (code == '\r') {
    console.column = 1;
  } else if (code == '\n') {
    LineFeed();
  } else {
    cell_store::Put(CellAt(console.column, console.row), code, console.currentAttribute);
    if (console.column == console.width) {
      console.column = 1;
      LineFeed();
    } else {
      ++console.column;
    }
  }
}

void ShowConsoleCursor() { cell_store::ShowCursor(console.column, console.row); }

// Runs after the write's text is on the screen, so a break shows that text before "^C": the
// keys are dropped, the break's sign written, and the program ends.
void BreakCheck() {
  if (!console.host->TakeBreakPress()) return;
  console.host->DropTypedKeys();
  for (const char* p = "^C\r\n"; *p != '\0'; ++p) PutChar(static_cast<uint8_t>(*p));
  ShowConsoleCursor();
  console.ended = true;
  console.exitStatus = cli::kExitBreak;
  console.host->CloseScreen(cli::kExitBreak);
}

}  // namespace

void ConsoleStart(ConsoleHost& host) {
  console = Console{};
  console.host = &host;
  const StartScreen start = host.OpenScreen();
  console.width = Clamp(start.width, kMaxColumns);
  console.height = Clamp(start.height, kMaxRows);
  console.startAttribute = static_cast<uint8_t>(start.attribute & ~vga::kBlinkBit);
  console.currentAttribute = console.startAttribute;
  cell_store::Open(console.width, console.height, console.currentAttribute, console.column,
                   console.row);
  // Breaks pressed before the program started do not count.
  host.TakeBreakPress();
}

void ClearScreen() {
  if (console.ended) return;
  // A 16-bit count: an 8-bit one would never pass a height of 255.
  for (uint16_t r = 1; r <= console.height; ++r) BlankRow(static_cast<uint8_t>(r));
  console.column = 1;
  console.row = 1;
  ShowConsoleCursor();
}

// The attribute's background stays; colours above 15 blink.
void SetForeground(uint8_t colour) {
  if (console.ended) return;
  const uint8_t f = colour <= vga::kForegroundMask
                        ? colour
                        : static_cast<uint8_t>((colour & vga::kForegroundMask) | vga::kBlinkBit);
  console.currentAttribute =
      static_cast<uint8_t>((console.currentAttribute & vga::kBackgroundMask) | f);
}

void MoveCursor(uint8_t c, uint8_t r) {
  if (console.ended || c < 1 || c > console.width || r < 1 || r > console.height) return;
  console.column = c;
  console.row = r;
  ShowConsoleCursor();
}

void WriteText(const char* text, uint8_t length) {
  if (console.ended) return;
  for (uint8_t i = 0; i < length; ++i) PutChar(static_cast<uint8_t>(text[i]));
  ShowConsoleCursor();
  BreakCheck();
}

void WriteChar(char c) { WriteText(&c, 1); }

void NewLine() { WriteText("\r\n", 2); }

// Delays noted since the last frame, summed up to 65535 ms.
void DelayMs(uint16_t n) {
  if (console.ended) return;
  console.delayMs =
      n > 0xFFFF - console.delayMs ? uint16_t{0xFFFF} : static_cast<uint16_t>(console.delayMs + n);
}

uint16_t TakeDelayMs() {
  const uint16_t n = console.delayMs;
  console.delayMs = 0;
  return n;
}

bool ProgramEnded() { return console.ended; }

uint8_t ScreenWidth() { return console.width; }
uint8_t ScreenHeight() { return console.height; }
uint8_t CursorColumn() { return console.column; }
uint8_t CursorRow() { return console.row; }
uint8_t CurrentAttribute() { return console.currentAttribute; }
uint8_t StartAttribute() { return console.startAttribute; }
int ExitStatus() { return console.exitStatus; }

}  // namespace bannerad
