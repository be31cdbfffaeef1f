// Where TextConsole's cells live, chosen when the program is linked: a fixed array for today's
// hosts (cell_store_memory.cpp, which hands it out through ScreenCells), or the PC's text video
// buffer on DOS (dos/text_store.cpp, which moves the hardware cursor too). The console
// (console.cpp) keeps every rule of the screen; a store only puts, fills and moves cells and
// shows where the cursor stands. Every call is a plain function, none of them virtual.
#pragma once

#include <cstdint>

#include "bannerad/console.h"

namespace bannerad {

constexpr uint8_t kBytesPerCell = 2;  // character code, attribute
constexpr uint8_t kBlank = 0x20;      // the code of an empty cell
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

// The screen is width x height cells from now on, row by row, kBytesPerCell a cell. A store
// either starts it blank in attribute (the in-memory one, fresh every run) or keeps what the
// screen shows and sets column and row, which come in as 1 and 1, to where its cursor stands
// (the video buffer, which is the user's until the ad clears it).
void OpenCells(uint8_t width, uint8_t height, uint8_t attribute, uint8_t& column, uint8_t& row);
// The cell at byte offset at.
void PutCell(CellOffset at, uint8_t code, uint8_t attribute);
// count cells from the one at byte offset at, each code in attribute.
void FillCells(CellOffset at, CellOffset count, uint8_t code, uint8_t attribute);
// Moves bytes bytes of cells from offset from to the lower offset to: the screen scrolls up.
void MoveCellsDown(CellOffset to, CellOffset from, CellOffset bytes);
// The console's cursor, 1-based, is to be seen there.
void ShowCursor(uint8_t column, uint8_t row);

}  // namespace bannerad
