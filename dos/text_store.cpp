// The cell store (vga/cell_store.h) on the PC's text video buffer: cells are stored at B800h
// (B000h in the monochrome mode 7) through FS, and the BIOS moves the hardware cursor wherever
// the store's user shows its own, so that the visible cursor stands where that one does
// whenever no operation runs. The screen found at start is kept as it is, with the BIOS's
// cursor, until the ad clears it.
#include "dos/machine.h"
#include "dos/text_screen.h"
#include "vga/cell_store.h"

namespace vga::cell_store {

// The video buffer is addressed by 16-bit offsets: the build sets a capacity that fits them.
static_assert(sizeof(Offset) == sizeof(uint16_t), "the DOS build's cells need 16-bit offsets");

namespace {

uint16_t segment = dos::kColourTextSegment;

}  // namespace

void Open(uint8_t width, uint8_t height, uint8_t, uint8_t& column, uint8_t& row) {
  segment = dos::TextSegment();
  dos::SetVideoSegment(segment);
  const uint16_t at = dos::Interrupt<0x10>({dos::High(0x03, 0)}).dx;
  if (dos::LowByte(at) < width) column = static_cast<uint8_t>(dos::LowByte(at) + 1);
  if (dos::HighByte(at) < height) row = static_cast<uint8_t>(dos::HighByte(at) + 1);
}

void Put(Offset at, uint8_t code, uint8_t attribute) {
  dos::PokeVideo(at, code);
  dos::PokeVideo(static_cast<uint16_t>(at + 1), attribute);
}

void Fill(Offset at, Offset count, uint8_t code, uint8_t attribute) {
  for (; count > 0; --count, at = static_cast<Offset>(at + kBytesPerCell)) Put(at, code, attribute);
}

void MoveDown(Offset to, Offset from, Offset bytes) { dos::MoveDownFar(segment, to, from, bytes); }

void ShowCursor(uint8_t column, uint8_t row) {
  dos::Interrupt<0x10>(
      {dos::High(0x02, 0), 0, 0,
       dos::High(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1))});
}

}  // namespace vga::cell_store
