// The banner ad's cell store on the PC's text video buffer: cells are stored at B800h (B000h in
// the monochrome mode 7) through FS, and the BIOS moves the hardware cursor wherever the
// console shows its own, so that the visible cursor stands where the console's does whenever
// no operation runs. The screen found at start is kept as it is, with the BIOS's cursor, until
// the ad clears it.
#include "bannerad/cell_store.h"
#include "dos/machine.h"
#include "dos/text_screen.h"

namespace bannerad {

namespace {

uint16_t segment = dos::kColourTextSegment;

}  // namespace

void OpenCells(uint8_t width, uint8_t height, uint8_t, uint8_t& column, uint8_t& row) {
  segment = dos::TextSegment();
  dos::SetVideoSegment(segment);
  const uint16_t at = dos::Interrupt<0x10>({dos::High(0x03, 0)}).dx;
  if (dos::LowByte(at) < width) column = static_cast<uint8_t>(dos::LowByte(at) + 1);
  if (dos::HighByte(at) < height) row = static_cast<uint8_t>(dos::HighByte(at) + 1);
}

void PutCell(CellOffset at, uint8_t code, uint8_t attribute) {
  dos::PokeVideo(at, code);
  dos::PokeVideo(static_cast<uint16_t>(at + 1), attribute);
}

void FillCells(CellOffset at, CellOffset count, uint8_t code, uint8_t attribute) {
  for (; count > 0; --count, at = static_cast<CellOffset>(at + kBytesPerCell))
    PutCell(at, code, attribute);
}

void MoveCellsDown(CellOffset to, CellOffset from, CellOffset bytes) {
  dos::MoveDownFar(segment, to, from, bytes);
}

void ShowCursor(uint8_t column, uint8_t row) {
  dos::Interrupt<0x10>(
      {dos::High(0x02, 0), 0, 0,
       dos::High(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1))});
}

}  // namespace bannerad
