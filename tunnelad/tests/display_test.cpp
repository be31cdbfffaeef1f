#include <cstring>

#include "tunnelad/font.h"
#include "tunnelad/host.h"
#include "tunnelad/tests/screen_fixture.h"

namespace tunnelad {

namespace {

// Every pixel of cell (row, column) as the glyph of code in ink would leave it.
void ExpectCellHolds(int row, int column, uint8_t code, uint8_t ink) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool dot = kFont8x8[code][y] & (0x80 >> x);
      int16_t px = int16_t((column - 1) * 8 + x), py = int16_t((row - 1) * 8 + y);
      ASSERT_EQ(GetPixel(px, py), dot ? ink : 0)
          << "cell " << row << "," << column << " x" << x << " y" << y;
    }
}

using DisplayTest = ScreenTest;

TEST_F(DisplayTest, ReadsAndWritesOffTheScreenAreHarmless) {
  FillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, 7);
  struct {
    int16_t x, y;
    int16_t expected;
  } reads[] = {{-1, 0, -1}, {320, 0, -1}, {0, -1, -1}, {0, 200, -1}, {0, 0, 7}, {319, 199, 7}};
  for (auto r : reads) EXPECT_EQ(GetPixel(r.x, r.y), r.expected) << r.x << "," << r.y;

  uint8_t before[kScreenPixels];
  std::memcpy(before, ScreenPixels(), sizeof before);
  PutPixel(320, 5, 9);
  PutPixel(5, -3, 9);
  PutPixel(-32768, 32767, 9);
  EXPECT_EQ(std::memcmp(before, ScreenPixels(), sizeof before), 0);

  PutPixel(3, 4, 0x1FF);  // only the low byte is stored
  EXPECT_EQ(GetPixel(3, 4), 0xFF);
}

TEST_F(DisplayTest, EnterGraphicsModeLoadsTheDefaultPalette) {
  struct {
    int index;
    uint8_t r, g, b;
  } entries[] = {{0, 0, 0, 0},      {1, 0, 0, 42},    {7, 42, 42, 42},   {15, 63, 63, 63},
                 {16, 0, 0, 0},     {24, 28, 28, 28}, {31, 63, 63, 63},  {32, 0, 0, 63},
                 {40, 63, 0, 0},    {48, 0, 63, 0},   {56, 31, 31, 63},  {104, 0, 0, 28},
                 {156, 28, 20, 28}, {210, 16, 12, 8}, {240, 11, 16, 11}, {247, 11, 12, 16},
                 {248, 0, 0, 0},    {255, 0, 0, 0}};
  const uint8_t* palette = ScreenPalette();
  for (auto e : entries) {
    EXPECT_EQ(palette[e.index * 3 + 0], e.r) << "index " << e.index;
    EXPECT_EQ(palette[e.index * 3 + 1], e.g) << "index " << e.index;
    EXPECT_EQ(palette[e.index * 3 + 2], e.b) << "index " << e.index;
  }
}

TEST_F(DisplayTest, PaletteEntryChangesColourNotPixels) {
  PutPixel(10, 10, 33);
  uint8_t before[kScreenPixels];
  std::memcpy(before, ScreenPixels(), sizeof before);
  PaletteEntry(33, 16, 16, 32);
  EXPECT_EQ(std::memcmp(before, ScreenPixels(), sizeof before), 0);
  EXPECT_EQ(ScreenPalette()[33 * 3 + 0], 16);
  EXPECT_EQ(ScreenPalette()[33 * 3 + 1], 16);
  EXPECT_EQ(ScreenPalette()[33 * 3 + 2], 32);
  EXPECT_EQ(ScreenPalette()[34 * 3 + 2], 63) << "a neighbouring entry changed";
}

TEST_F(DisplayTest, PrintRewritesTheWholeCell) {
  FillBox(0, 0, 7, 7, 99);  // something that must not survive
  SetInk(12);
  PlaceCursor(1, 1);
  PrintText("W", 1);
  PlaceCursor(1, 1);
  PrintText("A", 1);
  ExpectCellHolds(1, 1, 'A', 12);
}

TEST_F(DisplayTest, InvisibleInkStillReadsBack) {
  SetInk(255);
  PlaceCursor(1, 1);
  PrintText("\xDB\x01", 2);  // a full block and a face
  ExpectCellHolds(1, 1, 0xDB, 255);
  ExpectCellHolds(1, 2, 0x01, 255);
  EXPECT_EQ(ScreenPalette()[255 * 3] | ScreenPalette()[255 * 3 + 1] | ScreenPalette()[255 * 3 + 2],
            0);
}

TEST_F(DisplayTest, CursorMovesAfterEachPrint) {
  SetInk(5);
  // An empty string draws nothing but still starts a new line.
  PlaceCursor(3, 7);
  PrintText("", 0);
  PrintText("B", 1);
  EXPECT_EQ(CountPixels(0, 0, 319, 199, 5), CountPixels(0, 24, 7, 31, 5));
  ExpectCellHolds(4, 1, 'B', 5);

  // A string that does not fit the rest of the row starts on the next one.
  ClearGraphics();
  PlaceCursor(2, 35);
  PrintText("ABCDEFG", 7);  // 7 characters, 6 cells left
  for (int i = 0; i < 7; ++i) ExpectCellHolds(3, 1 + i, uint8_t('A' + i), 5);
  EXPECT_EQ(CountPixels(0, 8, 319, 15, 5), 0);

  // One that fits exactly stays on its row.
  ClearGraphics();
  PlaceCursor(2, 35);
  PrintText("ABCDEF", 6);
  for (int i = 0; i < 6; ++i) ExpectCellHolds(2, 35 + i, uint8_t('A' + i), 5);
}

TEST_F(DisplayTest, PrintingPastRow24MovesTheTextUp) {
  SetInk(3);
  PlaceCursor(1, 1);
  PrintText("T", 1);  // row 1, lost by the move
  PlaceCursor(2, 1);
  PrintText("S", 1);              // row 2, moves to row 1
  FillBox(0, 192, 319, 199, 77);  // row 25 is not part of the move
  PlaceCursor(24, 1);
  PrintText("X", 1);  // its new line moves rows 1..24 up
  ExpectCellHolds(1, 1, 'S', 3);
  ExpectCellHolds(23, 1, 'X', 3);
  EXPECT_EQ(CountPixels(0, 184, 319, 191, 0), 320 * 8) << "row 24 is blanked";
  EXPECT_EQ(CountPixels(0, 192, 319, 199, 77), 320 * 8);
  PrintText("Y", 1);  // the cursor was left on row 24
  ExpectCellHolds(23, 1, 'Y', 3);
}

TEST_F(DisplayTest, BlockCopyShiftsTheBand) {
  for (int16_t x = 0; x < kScreenWidth; ++x)
    for (int16_t y = 191; y < 200; ++y) PutPixel(x, y, int16_t((x * 7 + y) & 255));
  PutPixel(100, 190, 42);  // just above the band
  PixelBlock block;
  SaveBlock(2, 191, 319, 199, block);
  EXPECT_EQ(block.width, 318);
  EXPECT_EQ(block.height, 9);
  RestoreBlock(0, 191, block);
  for (int16_t y = 191; y < 200; ++y) {
    for (int16_t x = 0; x < 318; ++x) ASSERT_EQ(GetPixel(x, y), ((x + 2) * 7 + y) & 255);
    for (int16_t x = 318; x < 320; ++x) ASSERT_EQ(GetPixel(x, y), (x * 7 + y) & 255);
  }
  EXPECT_EQ(GetPixel(100, 190), 42);

  SaveBlock(5, 9, 2, 7, block);  // corners in either order
  EXPECT_EQ(block.width, 4);
  EXPECT_EQ(block.height, 3);
}

TEST_F(DisplayTest, FillBoxIncludesBothCorners) {
  FillBox(0, 191, 319, 199, 255);
  EXPECT_EQ(CountPixels(0, 0, 319, 199, 255), 2880);
  EXPECT_EQ(CountPixels(0, 191, 319, 199, 255), 2880);
}

TEST_F(DisplayTest, ClearGraphicsKeepsThePalette) {
  PaletteEntry(5, 1, 2, 3);
  PutPixel(9, 9, 5);
  ClearGraphics();
  EXPECT_EQ(CountPixels(0, 0, 319, 199, 0), kScreenPixels);
  EXPECT_EQ(ScreenPalette()[5 * 3 + 2], 3);
}

TEST(RandomTest, FixedSequenceFromProgramStart) {
  const double expected[] = {11837123 / 16777216.0, 8949370 / 16777216.0, 9722709 / 16777216.0};
  for (int run = 0; run < 2; ++run) {
    HeadlessHost host;
    StartDisplay(host);
    for (double e : expected) EXPECT_EQ(NextRandom(), float(e)) << "run " << run;
  }
  EXPECT_NEAR(11837123 / 16777216.0, 0.7055475, 1e-7);
}

TEST(ClockTest, ReadsTimeOfDayInSeconds) {
  struct {
    const char* time;
    float seconds;
  } cases[] = {{"12:00:00.50", 43200.5f},
               {"00:00:00.00", 0.0f},
               {"23:59:59.99", 86399.99f},
               {"00:00:00.30", 0.3f},
               {"01:02:03.04", 3723.04f}};
  for (auto c : cases) {
    uint32_t start;
    ASSERT_TRUE(ParseTimeOfDay(c.time, start));
    HeadlessHost host(start);
    StartDisplay(host);
    EXPECT_EQ(ClockSeconds(ReadClock()), c.seconds) << c.time;
  }
  // Just after midnight the reading starts again from 0.
  uint32_t start;
  ASSERT_TRUE(ParseTimeOfDay("23:59:59.99", start));
  HeadlessHost host(start);
  StartDisplay(host);
  host.Tick();
  host.Tick();
  EXPECT_LT(ClockSeconds(ReadClock()), 1.0f);
}

TEST(RoundingTest, HalvesGoToTheEvenNeighbour) {
  struct {
    double value;
    int32_t rounded;
  } cases[] = {{0.5, 0}, {1.5, 2},    {2.5, 2},         {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
               {7.5, 8}, {2.4999, 2}, {-18.74998, -19}, {0.49, 0}, {-0.51, -1}};
  for (auto c : cases) EXPECT_EQ(runtime::RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(NoDisplayTest, FailureIsReportedAndNothingDrawn) {
  HeadlessHost host(kNoon, /*withScreen=*/false);
  StartDisplay(host);
  EXPECT_FALSE(EnterGraphicsMode());
  ASSERT_NE(host.Report(), nullptr);
  EXPECT_NE(std::strstr(host.Report(), "Illegal function call"), nullptr);
  EXPECT_NE(std::strstr(host.Report(), "Hit any key to return to system"), nullptr);
}

}  // namespace

}  // namespace tunnelad
