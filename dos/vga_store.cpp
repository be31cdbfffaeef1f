// The pixel store (vga/pixel_store.h) straight on the VGA in mode 13h: pixels are
// bytes at A000h, reached through FS once the mode is entered, the palette goes out through
// the DAC ports, and text is drawn by the BIOS's character service with the adapter's own
// 8 x 8 font.
#include "dos/machine.h"
#include "vga/pixel_store.h"

namespace vga::pixel_store {

namespace {

constexpr uint16_t kVideoSegment = 0xA000;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;

}  // namespace

// The VGA shows what it shows until the mode is set.
void Reset() {}

// The mode set has loaded the default palette.
void ModeEntered() { dos::SetVideoSegment(kVideoSegment); }

void Write(uint16_t at, uint8_t colour) { dos::PokeVideo(at, colour); }
uint8_t Read(uint16_t at) { return dos::PeekVideo(at); }
void Fill(uint16_t at, uint8_t colour, uint16_t count) {
  dos::FillFarWide(kVideoSegment, at, colour, count);
}
void WriteSpan(uint16_t at, const uint8_t* from, uint16_t count) {
  dos::CopyToFarWide(kVideoSegment, at, from, count);
}
void ReadSpan(uint16_t at, uint8_t* to, uint16_t count) {
  dos::CopyFromFarWide(to, kVideoSegment, at, count);
}
void MoveDown(uint16_t to, uint16_t from, uint16_t count) {
  dos::MoveDownFar(kVideoSegment, to, from, count);
}

void SetDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  dos::OutPort(kDacWriteIndex, index);
  dos::OutPort(kDacData, red);
  dos::OutPort(kDacData, green);
  dos::OutPort(kDacData, blue);
}

// The BIOS draws the whole cell, ink on 0, and leaves its cursor where it was (function 09h,
// which the teletype draws with); the store's user keeps its own cursor, so that neither the
// teletype's wrap nor its scroll of all 25 rows can come into play.
void DrawCell(uint8_t row, uint8_t column, uint8_t code, uint8_t ink) {
  dos::Interrupt<0x10>({dos::High(0x02, 0), 0, 0, dos::High(row, column)});
  dos::Interrupt<0x10>({dos::High(0x09, code), ink, 1});
}

}  // namespace vga::pixel_store
