// The cell renderer: where a cell's pixels land, which colours they take, the VGA's ninth
// column and the blink.
#include <gtest/gtest.h>

#include <vector>

#include "bannerad/render/font8x16.h"
#include "bannerad/render/text_render.h"

using namespace bannerad;

namespace {

// One cell rendered alone: 9 x 16 colour numbers.
std::vector<uint8_t> RenderCell(uint8_t code, uint8_t attribute, bool blinkShown = true) {
  const uint8_t cell[2] = {code, attribute};
  std::vector<uint8_t> pixels(kTextCellWidth * kTextCellHeight);
  RenderTextScreen(cell, 1, 1, blinkShown, pixels.data());
  return pixels;
}

TEST(TextRender, GlyphColumnsTakeForegroundWhereTheFontIsSetAndBackgroundElsewhere) {
  const std::vector<uint8_t> pixels = RenderCell('A', 0x1E);  // yellow on blue
  for (int y = 0; y < kTextCellHeight; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(pixels[y * kTextCellWidth + x], (kFont8x16['A'][y] & (0x80 >> x)) ? 0x0E : 0x01)
          << "x " << x << " y " << y;
}

TEST(TextRender, NinthColumnRepeatsTheEighthOnlyForTheLineDrawingCodes) {
  struct Case {
    uint8_t code;
    bool repeats;
  };
  // BFh and E0h lie just outside C0h..DFh; B3h is a line too, but the VGA leaves it alone.
  for (const Case& c : {Case{0x41, false}, Case{0xB3, false}, Case{0xBF, false}, Case{0xC0, true},
                        Case{0xC4, true}, Case{0xDB, true}, Case{0xDF, true}, Case{0xE0, false}}) {
    const std::vector<uint8_t> pixels = RenderCell(c.code, 0x07);
    bool anyInk = false;
    for (int y = 0; y < kTextCellHeight; ++y) {
      const uint8_t eighth = pixels[y * kTextCellWidth + 7];
      const uint8_t ninth = pixels[y * kTextCellWidth + 8];
      anyInk |= eighth == 0x07;
      EXPECT_EQ(ninth, c.repeats ? eighth : 0) << "code " << int{c.code} << " row " << y;
    }
    if (c.repeats) {
      EXPECT_TRUE(anyInk) << "code " << int{c.code} << " has no eighth column";
    }
  }
}

TEST(TextRender, BlinkingCellShowsOnlyItsBackgroundInTheOffPhase) {
  const std::vector<uint8_t> on = RenderCell(0xDB, 0x9E, true);
  const std::vector<uint8_t> off = RenderCell(0xDB, 0x9E, false);
  EXPECT_EQ(on[0], 0x0E);
  for (uint8_t pixel : off) ASSERT_EQ(pixel, 0x01);
  // Without the blink bit the phase does not matter.
  EXPECT_EQ(RenderCell(0xDB, 0x1E, false), on);
}

TEST(TextRender, CellsLandInTheirRowAndColumn) {
  // 2 x 2 cells; only the lower right one is a full block in white on black.
  const uint8_t cells[8] = {' ', 0x07, ' ', 0x07, ' ', 0x07, 0xDB, 0x0F};
  std::vector<uint8_t> pixels(TextPixelsWide(2) * TextPixelsHigh(2));
  RenderTextScreen(cells, 2, 2, true, pixels.data());
  for (int y = 0; y < TextPixelsHigh(2); ++y) {
    for (int x = 0; x < TextPixelsWide(2); ++x) {
      const bool inBlock = x >= 9 && y >= 16 && (kFont8x16[0xDB][y - 16] != 0);
      ASSERT_EQ(pixels[y * TextPixelsWide(2) + x], inBlock ? 0x0F : 0x00) << x << "," << y;
    }
  }
}

}  // namespace
