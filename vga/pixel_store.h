// Where a 320 x 200 x 256 screen's pixels and palette live: a handful of byte operations on the
// frame buffer, the DAC, and the drawing of one 8 x 8 text cell. One implementation is linked
// into each build, so no call goes through a table: the tunnel ad keeps them in memory for
// today's hosts (tunnelad/pixel_store_memory.cpp), and a DOS build links dos/vga_store.cpp,
// which works on the VGA at A000h and its DAC ports. The screen's rules are its user's (the
// tunnel ad's display.cpp).
//
// Offsets are y * 320 + x; every operation stays inside the screen. Nothing here clips,
// checks or lays out.
#pragma once

#include <cstdint>

namespace vga::pixel_store {

// Program load: the state a freshly loaded program finds (for memory, every pixel and colour
// 0; the VGA keeps whatever the machine shows).
void Reset();
// The host has just set 320 x 200 x 256: the start-up palette is in force and the video
// memory reachable. The caller clears the pixels itself.
void ModeEntered();

void Write(uint16_t at, uint8_t colour);
uint8_t Read(uint16_t at);
void Fill(uint16_t at, uint8_t colour, uint16_t count);
void WriteSpan(uint16_t at, const uint8_t* from, uint16_t count);
void ReadSpan(uint16_t at, uint8_t* to, uint16_t count);
// A move toward lower offsets (the text's scroll up), so the ranges may overlap.
void MoveDown(uint16_t to, uint16_t from, uint16_t count);

// One DAC entry; the components are 6-bit, already masked.
void SetDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

// Draws character code in the whole 8 x 8 cell at text row, column (0-based, 40 x 25 cells):
// ink where its glyph has a dot, 0 elsewhere.
void DrawCell(uint8_t row, uint8_t column, uint8_t code, uint8_t ink);

}  // namespace vga::pixel_store
