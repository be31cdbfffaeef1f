// The in-memory cell store: the cells in a fixed array shaped like the PC's text video buffer,
// blank at every start, for hosts that show them from ScreenCells. There is no cursor to move:
// a host reads the console's.
#include "bannerad/cell_store.h"
#include "bannerad/host.h"
#include "bannerad/runtime.h"

namespace bannerad {

namespace {

uint8_t cells[kCellBytes] = {};

}  // namespace

void OpenCells(uint8_t width, uint8_t height, uint8_t attribute, uint8_t&, uint8_t&) {
  FillCells(0, static_cast<CellOffset>(CellOffset{width} * height), kBlank, attribute);
}

void PutCell(CellOffset at, uint8_t code, uint8_t attribute) {
  cells[at] = code;
  cells[at + 1] = attribute;
}

void FillCells(CellOffset at, CellOffset count, uint8_t code, uint8_t attribute) {
  for (uint8_t* cell = &cells[at]; count > 0; --count, cell += kBytesPerCell) {
    cell[0] = code;
    cell[1] = attribute;
  }
}

void MoveCellsDown(CellOffset to, CellOffset from, CellOffset bytes) {
  MoveBytes(&cells[to], &cells[from], bytes);
}

void ShowCursor(uint8_t, uint8_t) {}

const uint8_t* ScreenCells() { return cells; }

}  // namespace bannerad
