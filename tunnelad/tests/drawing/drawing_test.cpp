// The terminal drawings' rules checked against the frame buffer: a lone dot stays visible in
// every drawing, every lit pixel is a lit dot once the terminal has a dot a pixel, the
// screen's text reads as characters at 80 x 25, an unchanged frame sends nothing, and sixel
// bands sent for the rows that changed make up the last frame exactly.

#include <gtest/gtest.h>
#include <sixel/sixel.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "term/cell_picture.h"
#include "term/drawer.h"
#include "term/tests/vt_screen.h"
#include "tunnelad/content.h"
#include "tunnelad/tests/drawing/ad_frames.h"

namespace tunnelad::drawing {
namespace {

bool IsBraille(char32_t ch) { return ch >= U'\u2800' && ch <= U'\u28FF'; }

struct LoneDot {
  int x, y;
  uint8_t r, g, b;  // DAC values
};
const LoneDot kLoneDots[] = {
    {0, 0, 0, 0, 4},        // the tunnel's dimmest blue, top left
    {319, 199, 0, 0, 4},    // bottom right
    {161, 93, 63, 63, 63},  // white in the middle
    {77, 150, 20, 0, 0},    // dim red
    {78, 151, 0, 40, 10},
};

TEST(Drawings, ALoneDotShowsInItsOwnColourInEveryDrawing) {
  for (const LoneDot& dot : kLoneDots) {
    SCOPED_TRACE(testing::Message() << "dot at " << dot.x << "," << dot.y);
    HandFrame hand;
    hand.Colour(1, dot.r, dot.g, dot.b);
    hand.Set(dot.x, dot.y, 1);
    const Frame frame = hand.AsFrame();
    const uint32_t colour = FrameColour(frame, 1);

    for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{40, 12}, std::pair{160, 50}}) {
      std::vector<Cell> cells;
      CellPicture(frame, columns, rows, cells);
      int lit = 0;
      for (const Cell& cell : cells) {
        if (cell.ch == U' ') continue;
        ++lit;
        EXPECT_TRUE(IsBraille(cell.ch));
        EXPECT_EQ(std::popcount(static_cast<uint32_t>(cell.ch - U'\u2800')), 1);
        EXPECT_EQ(cell.fg, colour);
      }
      EXPECT_EQ(lit, 1) << columns << "x" << rows;
    }
    EXPECT_NE(NearestXtermColour(colour), 16);
    EXPECT_NE(NearestTextColour(colour), 0);

    uint8_t text[kCp437Columns * kCp437Rows * 2];
    Cp437Picture(frame, text);
    const int at = (dot.y / 8) * kCp437Columns + dot.x / 4;
    EXPECT_EQ(text[at * 2], dot.y % 8 < 4 ? 0xDF : 0xDC);
    EXPECT_EQ(text[at * 2 + 1] & 0x0F, NearestTextColour(colour));
    for (int i = 0; i < kCp437Columns * kCp437Rows; ++i) {
      if (i == at) continue;
      EXPECT_EQ(text[i * 2], ' ') << "cell " << i;
    }
  }
}

TEST(Drawings, ACellTakesItsBrightestDotsColour) {
  HandFrame hand;
  hand.Colour(1, 0, 0, 10), hand.Colour(2, 0, 0, 63), hand.Colour(3, 10, 0, 0);
  hand.Set(0, 0, 1), hand.Set(1, 1, 2), hand.Set(3, 7, 3);  // one 80 x 25 cell: 4 x 8 pixels
  std::vector<Cell> cells;
  CellPicture(hand.AsFrame(), 80, 25, cells);
  EXPECT_EQ(cells[0].fg, FrameColour(hand.AsFrame(), 2));
  // Pixels (0,0) and (1,1) share a dot; (3,7) is the bottom right dot.
  EXPECT_EQ(cells[0].ch, U'\u2800' + 0x01 + 0x80);
}

// Half blocks of two colours: the background can only be one of the eight dark colours.
TEST(Drawings, Cp437HalvesOfTwoColoursKeepBothVisible) {
  // DAC values of the text colours: 0, 21 (0x55) and 42 (0xAA) and 63 (0xFF).
  constexpr uint8_t kDac[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                   {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                   {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                   {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  struct Case {
    int top, bottom;  // text colours of the halves, 0 unlit
    uint8_t code, attribute;
  } cases[] = {
      {12, 1, 0xDF, 0x1C},   // bright over dark: the dark one is the background
      {1, 12, 0xDC, 0x1C},   // and the other way up
      {15, 14, 0xDF, 0x6F},  // both bright: the lower in its dark twin
      {10, 8, 0xDC, 0x28},   // the lower dark grey, whose twin is black: the upper dimmed
      {9, 9, 0xDB, 0x09},    // one colour: a full block
      {0, 7, 0xDC, 0x07},    // one half lit, on black
      {3, 0, 0xDF, 0x03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << " over " << c.bottom);
    HandFrame hand;
    hand.Colour(1, kDac[c.top][0], kDac[c.top][1], kDac[c.top][2]);
    hand.Colour(2, kDac[c.bottom][0], kDac[c.bottom][1], kDac[c.bottom][2]);
    hand.Set(1, 2, 1), hand.Set(2, 5, 2);  // a pixel in each half of the top left cell
    uint8_t text[kCp437Columns * kCp437Rows * 2];
    Cp437Picture(hand.AsFrame(), text);
    EXPECT_EQ(text[0], c.code);
    EXPECT_EQ(text[1], c.attribute);
  }
}

struct AdRun {
  uint32_t passes;
  const char* keys;
};
const AdRun kRuns[] = {{0, ""}, {57, ""}, {230, "5:Up,40:+,41:+,42:+"}, {140, "3:-,4:-,90:Down"}};

TEST(Drawings, EveryLitPixelIsALitDotAtADotAPixel) {
  for (const AdRun& run : kRuns)
    for (const auto& [columns, rows] : {std::pair{160, 50}, std::pair{201, 61}}) {
      SCOPED_TRACE(testing::Message() << run.passes << " passes, " << columns << "x" << rows);
      std::vector<Cell> cells;
      RunAd(run.passes, run.keys, [&](uint32_t pass, const Frame& frame) {
        if (pass == run.passes) CellPicture(frame, columns, rows, cells);
      });
      const Frame frame = TerminalFrame(ScreenPixels(), ScreenPalette());
      const int left = (columns - 160) / 2, top = (rows - 50) / 2;
      int mismatches = 0;
      for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
          const Cell& cell = cells[static_cast<size_t>((top + y / 4) * columns + left + x / 2)];
          constexpr uint8_t kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
          const bool dot = IsBraille(cell.ch) && ((cell.ch - U'\u2800') & kBit[y % 4][x % 2]) != 0;
          const bool lit = FrameColour(frame, frame.pixels[y * kFrameWidth + x]) != 0;
          mismatches += dot != lit;
        }
      EXPECT_EQ(mismatches, 0);
      for (const Cell& cell : cells) EXPECT_TRUE(cell.ch == U' ' || IsBraille(cell.ch));
    }
}

// The printable characters of a text, spaces left out.
std::string Letters(const std::u32string& text) {
  std::string letters;
  for (char32_t ch : text)
    if (ch > U' ' && ch < 0x7F) letters += static_cast<char>(ch);
  return letters;
}
std::string Letters(const Text& text) {
  return Letters(std::u32string(text.chars, text.chars + text.length));
}

TEST(Drawings, TheTitleNumberAndCreditReadAsTextAt80x25) {
  const std::string title = Letters(kBuiltInBoard.title), number = Letters(kBuiltInBoard.number);
  const std::string credit = Letters(kBuiltInBoard.scrollText);
  for (const AdRun& run : kRuns) {
    SCOPED_TRACE(testing::Message() << run.passes << " passes");
    std::vector<Cell> cells;
    uint8_t text[kCp437Columns * kCp437Rows * 2];
    RunAd(run.passes, run.keys, [&](uint32_t pass, const Frame& frame) {
      if (pass != run.passes) return;
      CellPicture(frame, 80, 25, cells);
      Cp437Picture(frame, text);
    });
    const std::function<std::string(int)> cellRow = [&](int row) {
      std::u32string line;
      for (int c = 0; c < 80; ++c) line += cells[static_cast<size_t>(row * 80 + c)].ch;
      return Letters(line);
    };
    const std::function<std::string(int)> textRow = [&](int row) {
      std::u32string line;
      for (int c = 0; c < 80; ++c) line += text[(row * 80 + c) * 2];
      return Letters(line);
    };
    // Character rows 10 and 16 of the 40 x 25 screen, and the strip along the bottom.
    for (const auto& row : {cellRow, textRow}) {
      EXPECT_EQ(row(9), title);
      EXPECT_EQ(row(15), number);
      const std::string bottom = row(24);
      // The line comes in from the right; after 100 passes it spans the strip.
      if (run.passes >= 40) {
        EXPECT_GE(bottom.size(), run.passes >= 100 ? 12u : 3u) << bottom;
        EXPECT_NE((credit + credit).find(bottom), std::string::npos) << bottom;
      }
    }
  }
}

// BBS terminals move to the next row as soon as the last column is written, and scroll on the
// bottom row: frame after frame the cp437 drawing must never make them.
TEST(Drawings, Cp437FrameByFrameOnABbsTerminalShowsTheLastFrameWithoutScrolling) {
  for (const AdRun& run : kRuns) {
    SCOPED_TRACE(testing::Message() << run.passes << " passes");
    Drawer drawer(Drawing::kCp437, TerminalShape{});
    term::VtScreen vt(kCp437Columns, kCp437Rows, term::Wrap::kImmediate, /*utf8=*/false);
    uint8_t cells[kCp437Columns * kCp437Rows * 2];
    RunAd(run.passes, run.keys, [&](uint32_t, const Frame& frame) {
      std::string out;
      drawer.Draw(frame, out);
      vt.Feed(out);
      Cp437Picture(frame, cells);
    });
    EXPECT_TRUE(term::Shows(vt, cells, 1, 1));
    EXPECT_EQ(vt.scrolls, 0);
    EXPECT_EQ(vt.lastColumnWrites, 0);
  }
}

TEST(Drawings, AnUnchangedFrameSendsNothingAndInvalidateSendsItAll) {
  TerminalShape shape;
  shape.columns = 100, shape.rows = 30, shape.colours = Colours::kTrue, shape.utf8 = true;
  for (Drawing drawing : {Drawing::kSixel, Drawing::kCells, Drawing::kCp437}) {
    Drawer drawer(drawing, shape);
    std::string begin, first, second, again;
    drawer.Begin(begin);
    RunAd(20, "", [&](uint32_t pass, const Frame& frame) {
      if (pass != 20) return;
      drawer.Draw(frame, first);
      drawer.Draw(frame, second);
      drawer.Invalidate();
      drawer.Draw(frame, again);
    });
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(second, "") << static_cast<int>(drawing);
    EXPECT_EQ(again, first) << static_cast<int>(drawing);
  }
}

// A shape past any screen's, as a hostile caller's answers make it, draws what the largest
// screen draws: neither the cells kept of a frame nor any product of its sizes grows with it.
TEST(Drawings, AShapePastAnyScreensDrawsAsTheLargest) {
  TerminalShape largest;
  largest.columns = kMaxColumns, largest.rows = kMaxRows;
  largest.cellWidth = largest.cellHeight = kMaxCellPixels;
  largest.colours = Colours::kTrue, largest.utf8 = true;
  const struct Case {
    const char* what;
    int columns, rows, cellWidth, cellHeight;
  } cases[] = {
      {"a cursor report of 999999", 999999, 999999, 999999, 999999},
      {"a screen of 100000", 100000, 100000, kMaxCellPixels, kMaxCellPixels},
      {"int's largest", INT_MAX, INT_MAX, INT_MAX, INT_MAX},
  };
  RunAd(5, "", [&](uint32_t pass, const Frame& frame) {
    if (pass != 5) return;
    for (const Drawing drawing : {Drawing::kSixel, Drawing::kCells}) {
      Drawer reference(drawing, largest);
      std::string expected;
      reference.Draw(frame, expected);
      for (const Case& c : cases) {
        TerminalShape shape = largest;
        shape.columns = c.columns, shape.rows = c.rows;
        shape.cellWidth = c.cellWidth, shape.cellHeight = c.cellHeight;
        Drawer drawer(drawing, shape);
        std::string out;
        drawer.Draw(frame, out);
        EXPECT_TRUE(out == expected) << c.what << ", drawing " << static_cast<int>(drawing) << ": "
                                     << out.size() << " bytes for " << expected.size();
        EXPECT_EQ(drawer.SixelScale(), reference.SixelScale()) << c.what;
      }
    }
  });
}

// A shape of no size, or one of negative numbers, draws in one cell.
TEST(Drawings, AShapeOfNoSizeDrawsInACell) {
  for (const int side : {0, -1, INT_MIN}) {
    TerminalShape shape;
    shape.columns = shape.rows = shape.cellWidth = shape.cellHeight = side;
    shape.utf8 = true;
    const TerminalShape bounded = Bounded(shape);
    EXPECT_EQ(bounded.columns, 1) << side;
    EXPECT_EQ(bounded.rows, 1) << side;
    EXPECT_EQ(bounded.cellWidth, 0) << side;
    RunAd(1, "", [&](uint32_t pass, const Frame& frame) {
      if (pass != 1) return;
      for (const Drawing drawing : {Drawing::kSixel, Drawing::kCells}) {
        Drawer drawer(drawing, shape);
        std::string out;
        drawer.Draw(frame, out);
        EXPECT_FALSE(out.empty()) << side;
      }
    });
  }
}

}  // namespace
}  // namespace tunnelad::drawing
