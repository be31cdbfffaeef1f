// Where a text screen's cells live, chosen when the program is linked: a fixed array for today's
// hosts (the banner ad's bannerad/cell_store_memory.cpp, which hands it out through its
// ScreenCells), or the PC's text video buffer on DOS (dos/text_store.cpp, which moves the
// hardware cursor too). The user of the store (the banner ad's console) keeps every rule of
// the screen; a store only puts, fills and moves cells and shows where the cursor stands.
// Every call is a plain function, none of them virtual.
#pragma once

#include <cstdint>

// The largest screen a store holds, a build setting: 255 x 255 for today's hosts (the cursor
// is 8-bit), 80 x 50 for a DOS build, where the offsets then fit 16 bits.
#ifndef VGA_CELLS_MAX_COLUMNS
#define VGA_CELLS_MAX_COLUMNS 255
#endif
#ifndef VGA_CELLS_MAX_ROWS
#define VGA_CELLS_MAX_ROWS 255
#endif

namespace vga::cell_store {

constexpr uint8_t kMaxColumns = VGA_CELLS_MAX_COLUMNS;
constexpr uint8_t kMaxRows = VGA_CELLS_MAX_ROWS;
constexpr uint8_t kBytesPerCell = 2;  // character code, attribute
constexpr uint8_t kBlank = 0x20;      // the code of an empty cell
constexpr uint32_t kCapacityBytes = uint32_t{kMaxColumns} * kMaxRows * kBytesPerCell;

// Offsets into the cells in the smallest type that holds them: 16 bits for a DOS-sized screen.
template <bool kFitsSixteenBits>
struct OffsetFor {
  using Type = uint32_t;
};
template <>
struct OffsetFor<true> {
  using Type = uint16_t;
};
using Offset = OffsetFor<(kCapacityBytes <= 0xFFFF)>::Type;

// The screen is width x height cells from now on (at most kMaxColumns x kMaxRows), row by
// row, kBytesPerCell a cell. A store either starts it blank in attribute (the in-memory one,
// fresh every run) or keeps what the screen shows and sets column and row, which come in as
// 1 and 1, to where its cursor stands (the video buffer, which is the user's until the ad
// clears it).
void Open(uint8_t width, uint8_t height, uint8_t attribute, uint8_t& column, uint8_t& row);
// The cell at byte offset at.
void Put(Offset at, uint8_t code, uint8_t attribute);
// count cells from the one at byte offset at, each code in attribute.
void Fill(Offset at, Offset count, uint8_t code, uint8_t attribute);
// Moves bytes bytes of cells from offset from to the lower offset to: the screen scrolls up.
void MoveDown(Offset to, Offset from, Offset bytes);
// The cursor, 1-based, is to be seen there.
void ShowCursor(uint8_t column, uint8_t row);

}  // namespace vga::cell_store
