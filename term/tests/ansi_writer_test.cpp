// AnsiWriter against a small VT-style screen that acts on the sequences it sends: whatever
// moves the writer picks, the screen must end up as the cells, and the cursor where asked, on
// a terminal that wraps at once after the last column as on one that defers the wrap; and
// the writer never writes into the last column, so neither kind wraps or scrolls.
#include "term/ansi_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "term/tests/vt_screen.h"

using namespace term;

namespace {

constexpr int W = 20;
constexpr int H = 3;

// Cells of character code and attribute, as the console keeps them.
using Cells = std::vector<uint8_t>;

// The same numbers below n on every run, from a seed.
struct Random {
  uint32_t seed;
  uint32_t operator()(uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  }
};

// Each step changes the screen the way one kind of change would, from a fixed random seed.
TEST(AnsiWriter, ScreenEndsAsTheCellsWhateverMovesItChooses) {
  Random next{12345u};
  const uint8_t palette[] = {0x07, 0x08, 0x09, 0x0F, 0x19, 0x1F, 0x8E, 0x70};
  for (const auto& [charset, wrap] :
       {std::pair{Charset::kUtf8, Wrap::kDeferred}, std::pair{Charset::kCp437, Wrap::kImmediate},
        std::pair{Charset::kUtf8, Wrap::kImmediate}}) {
    SCOPED_TRACE(wrap == Wrap::kDeferred ? "deferred wrap" : "immediate wrap");
    AnsiWriter writer(W, H, charset);
    VtScreen vt(W, H, wrap, charset == Charset::kUtf8);
    Cells cells(W * H * 2);
    for (int i = 0; i < W * H; ++i) cells[i * 2] = ' ', cells[i * 2 + 1] = 0x07;
    for (int step = 0; step < 400; ++step) {
      const int row = static_cast<int>(next(H));
      uint8_t* r = &cells[row * W * 2];
      const int a = static_cast<int>(next(W)), b = a + static_cast<int>(next(W - a));
      const int n = 1 + static_cast<int>(next(3));
      switch (next(5)) {
        case 0:  // new characters
          for (int c = a; c <= b; ++c) {
            r[c * 2] = static_cast<uint8_t>(" ab\xFE=xy"[next(7)]);
            r[c * 2 + 1] = palette[next(8)];
          }
          break;
        case 1:  // a stretch moves left, new cells enter at its right end
          for (int c = a; c <= b; ++c)
            if (c + n <= b)
              r[c * 2] = r[(c + n) * 2], r[c * 2 + 1] = r[(c + n) * 2 + 1];
            else
              r[c * 2] = 'z', r[c * 2 + 1] = palette[next(8)];
          break;
        case 2:  // a stretch moves right
          for (int c = b; c >= a; --c)
            if (c - n >= a)
              r[c * 2] = r[(c - n) * 2], r[c * 2 + 1] = r[(c - n) * 2 + 1];
            else
              r[c * 2] = 'q', r[c * 2 + 1] = palette[next(8)];
          break;
        case 3:  // the whole row to the right edge moves left
          for (int c = a; c < W; ++c)
            if (c + n < W)
              r[c * 2] = r[(c + n) * 2], r[c * 2 + 1] = r[(c + n) * 2 + 1];
            else
              r[c * 2] = ' ', r[c * 2 + 1] = palette[next(8)];
          break;
        default:  // nothing changes but the cursor
          break;
      }
      const int column = 1 + static_cast<int>(next(W)), cursorRow = 1 + static_cast<int>(next(H));
      std::string bytes;
      writer.Update(cells.data(), column, cursorRow, bytes);
      vt.Feed(bytes);
      ASSERT_TRUE(Shows(vt, cells.data(), column, cursorRow)) << "step " << step;
      ASSERT_EQ(vt.lastColumnWrites, 0) << "step " << step;
      ASSERT_EQ(vt.scrolls, 0) << "step " << step;
    }
  }
}

// The bottom row filled to the right edge, then its last cell alone changed: the cell that
// would make a terminal that wraps at once scroll the whole screen.
TEST(AnsiWriter, TheLastColumnIsReachedWithoutWritingIntoIt) {
  for (Wrap wrap : {Wrap::kDeferred, Wrap::kImmediate}) {
    SCOPED_TRACE(wrap == Wrap::kDeferred ? "deferred wrap" : "immediate wrap");
    AnsiWriter writer(W, H, Charset::kUtf8);
    VtScreen vt(W, H, wrap);
    Cells cells(W * H * 2);
    for (int i = 0; i < W * H; ++i) cells[i * 2] = ' ', cells[i * 2 + 1] = 0x07;
    for (int c = 0; c < W; ++c) cells[((H - 1) * W + c) * 2] = static_cast<uint8_t>('a' + c);
    std::string bytes;
    writer.Update(cells.data(), 1, 1, bytes);
    cells[(H * W - 1) * 2] = 0xFE;
    cells[(H * W - 1) * 2 + 1] = 0x1F;  // white on blue
    writer.Update(cells.data(), W, H, bytes);
    vt.Feed(bytes);
    EXPECT_TRUE(Shows(vt, cells.data(), W, H));
    EXPECT_EQ(vt.lastColumnWrites, 0);
    EXPECT_EQ(vt.scrolls, 0);
  }
}

// The tunnel's cells drawing writes each frame on its own, into the last column too: on a
// terminal that defers the wrap, frame after frame of random cells (blinking among them)
// leaves the screen showing them with the cursor where asked.
TEST(AnsiWriter, PictureStyleScreenEndsAsTheCellsFrameAfterFrame) {
  Random next{777u};
  const uint8_t palette[] = {0x07, 0x0C, 0x1E, 0x40, 0x8F, 0x00, 0x2A, 0x7F};
  AnsiWriter writer(W, H, AnsiWriter::PictureStyle(Colours::k16));
  VtScreen vt(W, H, Wrap::kDeferred);
  Cells text(W * H * 2);
  std::vector<Cell> cells(W * H);
  for (int step = 0; step < 300; ++step) {
    for (int n = static_cast<int>(next(8)); n >= 0; --n) {
      const int at = static_cast<int>(next(W * H));
      text[at * 2] = static_cast<uint8_t>(" ab\xDB=\x01"[next(6)]);
      text[at * 2 + 1] = palette[next(8)];
    }
    CellsOfTextScreen(text.data(), cells.size(), cells.data());
    const int column = 1 + static_cast<int>(next(W)), row = 1 + static_cast<int>(next(H));
    std::string bytes;
    writer.Update(cells.data(), column, row, bytes);
    vt.Feed(bytes);
    ASSERT_TRUE(Shows(vt, text.data(), column, row)) << "step " << step;
  }
}

// After Forget nothing of the terminal's screen is trusted: the text screen's writer clears
// it, the picture's writes every cell, so that a screen written over by someone else comes
// back whole.
TEST(AnsiWriter, AfterForgetAScreenWrittenOverComesBackWhole) {
  const struct {
    const char* name;
    AnsiWriter::Style style;
  } kCases[] = {{"text screen", AnsiWriter::TextScreenStyle(Charset::kUtf8)},
                {"picture", AnsiWriter::PictureStyle(Colours::k16)}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    AnsiWriter writer(W, H, c.style);
    VtScreen vt(W, H, Wrap::kDeferred);
    Cells cells(W * H * 2);
    for (int i = 0; i < W * H; ++i) cells[i * 2] = "hello "[i % 6], cells[i * 2 + 1] = 0x1F;
    std::string bytes;
    writer.Update(cells.data(), 1, 1, bytes);
    vt.Feed(bytes);
    ASSERT_TRUE(Shows(vt, cells.data(), 1, 1));
    std::string other = "\x1b[0m";
    for (int r = 1; r <= H; ++r) other += "\x1b[" + std::to_string(r) + "HQQQQQQQ";
    vt.Feed(other);
    writer.Forget();
    bytes.clear();
    writer.Update(cells.data(), 2, 2, bytes);
    vt.Feed(bytes);
    EXPECT_TRUE(Shows(vt, cells.data(), 2, 2));
  }
}

}  // namespace
