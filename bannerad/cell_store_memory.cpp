// The in-memory cell store (vga/cell_store.h): the cells in a fixed array shaped like the PC's
// text video buffer, blank at every start, for hosts that show them from ScreenCells. There is
// no cursor to move: a host reads the console's.
#include "bannerad/host.h"
#include "runtime/runtime.h"
#include "vga/cell_store.h"

namespace {

uint8_t cells[vga::cell_store::kCapacityBytes] = {};

}  // namespace

namespace vga::cell_store {

void Open(uint8_t width, uint8_t height, uint8_t attribute, uint8_t&, uint8_t&) {
  Fill(0, static_cast<Offset>(Offset{width} * height), kBlank, attribute);
}

void Put(Offset at, uint8_t code, uint8_t attribute) {
  cells[at] = code;
  cells[at + 1] = attribute;
}

void Fill(Offset at, Offset count, uint8_t code, uint8_t attribute) {
  for (uint8_t* cell = &cells[at]; count > 0; --count, cell += kBytesPerCell) {
    cell[0] = code;
    cell[1] = attribute;
  }
}

void MoveDown(Offset to, Offset from, Offset bytes) {
  runtime::CopyBytes(&cells[to], &cells[from], bytes);
}

void ShowCursor(uint8_t, uint8_t) {}

}  // namespace vga::cell_store

const uint8_t* bannerad::ScreenCells() { return cells; }
