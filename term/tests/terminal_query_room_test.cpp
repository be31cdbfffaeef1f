// The room the sixel picture is sized by, from what terminals answer of their pixels: the
// cell size, the text area (14t), the sixel area (XTSMGRAPHICS), or nothing but sixel in the
// device attributes; and the whole scale the picture then takes.
#include <gtest/gtest.h>

#include <string>

#include "term/drawer.h"
#include "term/terminal_query.h"

using namespace term;

namespace {

TEST(TerminalRoom, TheSixelPictureFillsTheRoomTheTerminalTells) {
  const struct Case {
    const char* what;
    std::string answers;
    int cellWidth, cellHeight, areaWidth, areaHeight, scale;
  } cases[] = {
      // xterm -ti vt340 as it comes: window operations refused, its sixel area told.
      {"xterm's defaults, 80 x 24 of 6 x 13", "\x1b[?2;0;480;312S\x1b[24;80R\x1b[?63;1;2;4;6;9c", 0,
       0, 480, 312, 1},
      {"xterm's defaults, 170 x 50, the area held to its largest picture",
       "\x1b[?2;0;1000;650S\x1b[50;170R\x1b[?63;1;2;4;6;9c", 0, 0, 1000, 650, 3},
      {"xterm with window operations allowed",
       "\x1b[6;13;6t\x1b[4;650;1020t\x1b[?2;0;1000;650S\x1b[50;170R\x1b[?63;4c", 6, 13, 0, 0, 3},
      {"the text area alone, parting evenly into its cells",
       "\x1b[4;500;800t\x1b[25;80R\x1b[?63;4c", 10, 20, 0, 0, 2},
      // A frame or padding around the cells: the area bounds the picture, no cell is made up.
      {"a text area with a border", "\x1b[4;504;804t\x1b[25;80R\x1b[?63;4c", 0, 0, 804, 504, 2},
      {"the smaller of the text area and the sixel area",
       "\x1b[4;1300;2000t\x1b[?2;0;1000;1000S\x1b[50;150R\x1b[?63;4c", 0, 0, 1000, 1000, 3},
      // 400 of 410 pixels would reach into the last of 21 rows, which the cursor's step
      // below the picture would scroll.
      {"a picture that would reach the last row is smaller",
       "\x1b[?2;0;640;410S\x1b[21;80R\x1b[?63;4c", 0, 0, 640, 410, 1},
      {"one that ends above it is not", "\x1b[?2;0;640;420S\x1b[21;80R\x1b[?63;4c", 0, 0, 640, 420,
       2},
      {"a failed sixel read is no area", "\x1b[?2;3;0S\x1b[24;80R\x1b[?63;4c", 0, 0, 800, 480, 2},
      {"a sixel terminal that tells nothing of its pixels: a VT340's cells",
       "\x1b[24;80R\x1b[?63;1;2;4;6;9c", 0, 0, 800, 480, 2},
      {"the same with a larger screen", "\x1b[50;160R\x1b[?63;4c", 0, 0, 1600, 1000, 4},
      // A terminal that said nothing is no VT340: the smallest picture, which fits any.
      {"sixel asked of a terminal that answered nothing", "", 0, 0, 0, 0, 1},
      {"sixel asked of a terminal without it", "\x1b[25;80R\x1b[?62;22c", 0, 0, 0, 0, 1},
      {"an area past any screen's", "\x1b[4;999999;999999t\x1b[50;170R\x1b[?63;4c", 0, 0,
       kMaxColumns * kMaxCellPixels, kMaxRows * kMaxCellPixels, 10},
  };
  for (const Case& c : cases) {
    TerminalFacts facts;
    facts.door = true;
    facts.answers = ParseAnswers(c.answers);
    const DrawingChoice choice = ChooseDrawing(RenderOption::kSixel, facts);
    EXPECT_EQ(choice.shape.cellWidth, c.cellWidth) << c.what;
    EXPECT_EQ(choice.shape.cellHeight, c.cellHeight) << c.what;
    EXPECT_EQ(choice.shape.areaWidth, c.areaWidth) << c.what;
    EXPECT_EQ(choice.shape.areaHeight, c.areaHeight) << c.what;
    EXPECT_EQ(Drawer(choice.drawing, choice.shape).SixelScale(), c.scale) << c.what;
  }
}

// The drop file's screen is the one drawn for: a VT340's room is that of its cells.
TEST(TerminalRoom, AVt340sRoomIsThatOfTheScreenDrawnFor) {
  TerminalFacts facts;
  facts.door = true;
  facts.givenColumns = 132;
  facts.givenRows = 25;
  facts.answers = ParseAnswers("\x1b[24;80R\x1b[?63;4c");
  const DrawingChoice choice = ChooseDrawing(RenderOption::kAuto, facts);
  EXPECT_EQ(choice.drawing, Drawing::kSixel);
  EXPECT_EQ(choice.shape.areaWidth, 132 * kVt340CellWidth);
  EXPECT_EQ(choice.shape.areaHeight, 25 * kVt340CellHeight);
}

}  // namespace
