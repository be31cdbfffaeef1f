#include "bannerad/render/text_render.h"

#include "bannerad/render/font8x16.h"
#include "vga/vga.h"

namespace bannerad {

namespace {

// The line-drawing codes: the VGA repeats their eighth column into the ninth, so horizontal
// lines join across cells; every other code has a blank ninth column.
constexpr uint8_t kFirstLineCode = 0xC0;
constexpr uint8_t kLastLineCode = 0xDF;

}  // namespace

void RenderTextScreen(const uint8_t* cells, int columns, int rows, bool blinkShown,
                      uint8_t* pixels) {
  const int stride = TextPixelsWide(columns);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const uint8_t code = cells[(row * columns + column) * 2];
      const uint8_t attribute = cells[(row * columns + column) * 2 + 1];
      const uint8_t foreground = attribute & vga::kForegroundMask;
      const uint8_t background = (attribute & vga::kBackgroundMask) >> 4;
      const bool glyphShown = blinkShown || (attribute & vga::kBlinkBit) == 0;
      const bool ninthRepeats = code >= kFirstLineCode && code <= kLastLineCode;
      uint8_t* cell = pixels + row * kTextCellHeight * stride + column * kTextCellWidth;
      for (int y = 0; y < kTextCellHeight; ++y) {
        const uint8_t bits = glyphShown ? kFont8x16[code][y] : 0;
        uint8_t* line = cell + y * stride;
        for (int x = 0; x < kTextCellWidth - 1; ++x)
          line[x] = (bits & (0x80 >> x)) ? foreground : background;
        line[8] = (ninthRepeats && (bits & 0x01)) ? foreground : background;
      }
    }
  }
}

}  // namespace bannerad
