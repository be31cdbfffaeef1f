// Checks the 8 x 8 font against what the screen needs of it: the VGA's design, the code page
// 437 repertoire, glyphs placed in the cell the way text and box drawing rely on.
#include "tunnelad/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>

namespace tunnelad {

namespace {

constexpr int kCellPx = 8;

bool Dot(int code, int row, int col) { return (kFont8x8[code][row] >> (7 - col)) & 1; }

int DotCount(int code) {
  int count = 0;
  for (int row = 0; row < kCellPx; ++row) {
    for (int col = 0; col < kCellPx; ++col) count += Dot(code, row, col);
  }
  return count;
}

// Smallest rectangle holding every dot of a glyph that has any.
struct Box {
  int top = kCellPx, bottom = -1, left = kCellPx, right = -1;
};

Box BoundingBox(int code) {
  Box box;
  for (int row = 0; row < kCellPx; ++row) {
    for (int col = 0; col < kCellPx; ++col) {
      if (!Dot(code, row, col)) continue;
      box.top = std::min(box.top, row);
      box.bottom = std::max(box.bottom, row);
      box.left = std::min(box.left, col);
      box.right = std::max(box.right, col);
    }
  }
  return box;
}

// Rows of the VGA's 8 x 8 ROM font, as independent reference: they pin the bit order (MSB
// left), the row order, and that codes below 32 and above 127 are code page 437 pictures.
TEST(Font, MatchesTheVgaDesignAtReferenceGlyphs) {
  struct Case {
    int code;
    std::array<uint8_t, 8> rows;
  };
  const Case cases[] = {
      {'A', {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
      {0x01, {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E}},  // white smiling face
      {0xE1, {0x78, 0xCC, 0xCC, 0xD8, 0xCC, 0xC6, 0xCC, 0x00}},  // sharp s, not Latin-1's a-acute
      {0xE4, {0xFC, 0xCC, 0x60, 0x30, 0x60, 0xCC, 0xFC, 0x00}},  // sigma in the ROM's shape
      {0xFA, {0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00}},  // middle dot of the credit line
  };
  for (const Case& c : cases) {
    for (int row = 0; row < kCellPx; ++row) {
      EXPECT_EQ(kFont8x8[c.code][row], c.rows[row]) << "code " << c.code << " row " << row;
    }
  }
}

TEST(Font, OnlyNulSpaceAndNoBreakSpaceAreBlank) {
  for (int code = 0; code < 256; ++code) {
    const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(DotCount(code) == 0, blank) << "code " << code;
  }
}

// A converter that falls back to one replacement glyph for codes the source font lacks would
// give many codes the same picture.
TEST(Font, NoTwoVisibleCodesShareAGlyph) {
  std::set<std::string> seen;
  for (int code = 0; code < 256; ++code) {
    if (DotCount(code) == 0) continue;
    const std::string glyph(reinterpret_cast<const char*>(kFont8x8[code]), kCellPx);
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats an earlier glyph";
  }
}

TEST(Font, BlockElementsFillTheirPartOfTheCell) {
  struct Case {
    int code;
    const char* name;
    bool (*filled)(int row, int col);
  };
  const Case cases[] = {
      {0xDB, "full block", [](int, int) { return true; }},
      {0xDC, "lower half", [](int row, int) { return row >= 4; }},
      {0xDF, "upper half", [](int row, int) { return row < 4; }},
      {0xDD, "left half", [](int, int col) { return col < 4; }},
      {0xDE, "right half", [](int, int col) { return col >= 4; }},
      {0xB1, "medium shade", [](int row, int col) { return (row + col) % 2 == 1; }},
  };
  for (const Case& c : cases) {
    for (int row = 0; row < kCellPx; ++row) {
      for (int col = 0; col < kCellPx; ++col) {
        EXPECT_EQ(Dot(c.code, row, col), c.filled(row, col))
            << c.name << " at row " << row << " column " << col;
      }
    }
  }
}

TEST(Font, MiddleDotIsSmallCentredAndBelowTheBullet) {
  const Box dot = BoundingBox(0xFA);
  EXPECT_LE(DotCount(0xFA), 4);
  EXPECT_EQ(dot.left + dot.right, kCellPx - 1) << "not centred across the cell";
  EXPECT_GE(dot.top, 3);
  EXPECT_LE(dot.bottom, 4);
  EXPECT_LT(DotCount(0xFA), DotCount(0xF9)) << "middle dot should be smaller than the bullet";
}

TEST(Font, BlackSquareIsASolidCentredSquare) {
  const Box box = BoundingBox(0xFE);
  EXPECT_EQ(box.left + box.right, kCellPx - 1);
  EXPECT_EQ(box.top + box.bottom, kCellPx - 1);
  EXPECT_EQ(box.right - box.left, box.bottom - box.top);
  EXPECT_GT(box.left, 0) << "should not touch the cell's edge";
  EXPECT_EQ(DotCount(0xFE), (box.right - box.left + 1) * (box.bottom - box.top + 1));
}

// Text relies on the gap the font leaves: column 7 blank between letters, row 7 blank under
// the baseline except for descenders. A glyph shifted or mirrored by the conversion breaks it.
TEST(Font, LettersAndDigitsKeepTheirSpacingAndBaseline) {
  const std::string alphanumerics =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string descenders = "gjpqy";
  for (const char ch : alphanumerics) {
    const Box box = BoundingBox(static_cast<unsigned char>(ch));
    EXPECT_LT(box.right, kCellPx - 1) << ch << " touches the right column";
    EXPECT_EQ(box.bottom == kCellPx - 1, descenders.find(ch) != std::string::npos)
        << ch << " bottom row";
  }
}

// Box-drawing pieces must join their neighbours without a gap or a step.
TEST(Font, BoxDrawingPiecesJoinTheirNeighbours) {
  struct Pair {
    int first, second;  // left and right, or top and bottom
  };
  const Pair side_by_side[] = {{0xC4, 0xC4}, {0xDA, 0xC4}, {0xC4, 0xBF}, {0xC3, 0xC5},
                               {0xCD, 0xCD}, {0xC9, 0xCD}, {0xCD, 0xBB}, {0xCC, 0xCE}};
  for (const Pair& p : side_by_side) {
    for (int row = 0; row < kCellPx; ++row) {
      EXPECT_EQ(Dot(p.first, row, kCellPx - 1), Dot(p.second, row, 0))
          << std::hex << p.first << " then " << p.second << " at row " << row;
    }
  }
  const Pair stacked[] = {{0xB3, 0xB3}, {0xDA, 0xB3}, {0xB3, 0xC0}, {0xC2, 0xC5},
                          {0xBA, 0xBA}, {0xC9, 0xBA}, {0xBA, 0xC8}, {0xCB, 0xCE}};
  for (const Pair& p : stacked) {
    for (int col = 0; col < kCellPx; ++col) {
      EXPECT_EQ(Dot(p.first, kCellPx - 1, col), Dot(p.second, 0, col))
          << std::hex << p.first << " over " << p.second << " at column " << col;
    }
  }
}

}  // namespace

}  // namespace tunnelad
