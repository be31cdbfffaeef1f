// TextConsole: everything the banner ad needs of the machine, as plain operations.
// A text screen of W x H character cells with colours, a cursor, a current attribute that
// every write uses, a millisecond delay, and Ctrl-Break as the one way to end the program.
//
// The information screen and the marquee call only these functions. There is one
// implementation (console.cpp), which asks a ConsoleHost (host.h) for what only a machine can
// give, over a cell store chosen at link time (vga/cell_store.h): today's hosts keep the cells in
// memory, a DOS build writes them straight into the text video buffer. Nothing here can fail.
#pragma once

#include <cstdint>

#include "cli/exit_status.h"
#include "vga/cell_store.h"
#include "vga/vga.h"

namespace bannerad {

class ConsoleHost;

// The largest screen the console holds is its cell store's (vga/cell_store.h), a build
// setting: 255 x 255 for today's hosts, 80 x 50 for a DOS build. A larger screen found at start
// is clamped to it.
constexpr uint8_t kMaxColumns = vga::cell_store::kMaxColumns;
constexpr uint8_t kMaxRows = vga::cell_store::kMaxRows;
static_assert(kMaxColumns >= 80 && kMaxRows >= 25, "the ad needs an 80 x 25 screen");

// The standard 16 text colours, by attribute number (the attribute byte: vga.h).
constexpr uint8_t kBlack = 0;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kDarkGrey = 8;
constexpr uint8_t kLightBlue = 9;
constexpr uint8_t kWhite = 15;

// Program start: takes the screen size and the attribute under the cursor from the host,
// clears BreakPending and notes the host for the break check and the end. Call once per run.
void ConsoleStart(ConsoleHost& host);

// Every cell a blank in CurrentAttribute; cursor to column 1, row 1.
void ClearScreen();
// Colours 0..15 set the foreground and clear blink; larger values set (colour AND 0Fh) with
// blink. The background bits stay.
void SetForeground(uint8_t colour);
// 1-based; a position off the screen leaves the cursor where it is.
void MoveCursor(uint8_t column, uint8_t row);
// Writes at the cursor with wrap and scroll, then runs the break check.
void WriteText(const char* text, uint8_t length);
void WriteChar(char c);
// Carriage return and line feed, then the break check.
void NewLine();
// The wait of n milliseconds between two marquee frames. It reads no key and does not look
// for a break. The console only notes it: the host shows the screen and waits when
// the frame has returned (TakeDelayMs), so that a host with a clock of its own can wait its
// own way.
void DelayMs(uint16_t n);
// The milliseconds DelayMs noted since the last call, summed (at most 65535); 0 when none.
uint16_t TakeDelayMs();

// True once the break check has ended the program. On a host whose end returns (a capture,
// a test), every operation does nothing from then on, and the caller's loop stops.
bool ProgramEnded();

}  // namespace bannerad
