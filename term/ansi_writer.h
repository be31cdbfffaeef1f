// Brings a terminal's screen up to date with a screen of cells (cell.h), sending only what
// changed: it keeps a copy of what the terminal shows and walks the rows for the cells that
// differ. How it writes them is its Style, data chosen by the screen it serves:
//
// - the text screen's (TextScreenStyle) sends as few bytes as it can: the cheapest cursor
//   moves, only the parts of the colours that change, delete/insert character where a stretch
//   of a row has moved sideways (the marquee), a black background as the terminal's default,
//   and a first update that clears the screen in the background most cells want. A blank
//   cell's foreground is not visible, so it is not set for blanks;
// - the tunnel's cells drawing's (PictureStyle) sends each frame on its own: a move forward
//   along the row or an absolute one, the whole pen where it changes, every cell of a screen
//   it does not know.
//
// Terminals differ after a write into the last column: VT100-like ones (xterm) keep the
// cursor there with a wrap pending, BBS terminals and ANSI.SYS wrap at once, and on the bottom
// row scroll the screen. So the text screen's writer never writes a character into the last
// column: a cell there is put in by writing it one column to the left and inserting a blank
// before it (ICH), which moves it over, and then writing its left neighbour again. Erasing is
// assumed to use the current background. A writer that does write there takes the cursor as
// unknown after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "term/cell.h"
#include "term/screen_writer.h"

namespace term {

class AnsiWriter final : public ScreenWriter {
 public:
  struct Style {
    Charset charset = Charset::kUtf8;
    Colours colours = Colours::k16;
    bool blackIsDefault = true;      // a black background goes as the terminal's default (49)
    bool clearsFirst = true;         // else the first update writes every cell over the screen
    bool shortestMoves = true;       // else forward along the row (CUF) or absolute (CUP)
    bool changedPartsOnly = true;    // else the whole pen whenever a part of it changes
    bool blanksByBackground = true;  // else a cell matches only the same cell
    bool sparesLastColumn = true;    // never a write into the last column
    bool updatesStandAlone = false;  // each update takes the colours and cursor as unknown
    int maxShift = 4;                // widest sideways move tried with delete/insert character
  };
  static Style TextScreenStyle(Charset charset);
  static Style PictureStyle(Colours colours);

  AnsiWriter(int width, int height, const Style& style);
  // The text screen's writer.
  AnsiWriter(int width, int height, Charset charset)
      : AnsiWriter(width, height, TextScreenStyle(charset)) {}

  // Appends to out what turns the terminal's screen into cells (W x H, row by row) with the
  // cursor on (column, row), 1-based; a column of 0 leaves the cursor after the last write.
  void Update(const Cell* cells, int column, int row, std::string& out);
  // The same of the PC's text cells (character code, attribute).
  void Update(const uint8_t* cells, int column, int row, std::string& out) override;

  // Appends the sequence that puts the terminal's colours back to its defaults.
  void Finish(std::string& out) override;
  // What the terminal shows is no longer known: the next update starts afresh.
  void Forget() { known_ = false; }

 private:
  struct Pen {
    uint32_t fg = 0, bg = 0;
    bool blink = false;
    bool fgKnown = false, bgKnown = false;
  };
  struct State {
    Pen pen;
    int column = 0;  // 0: not known
    int row = 0;
  };

  // The pen after SGR 0: the terminal's own foreground, the default (black) background.
  static Pen ResetPen() { return Pen{0, 0, false, false, true}; }
  bool Same(const Cell& wanted, const Cell& shown) const;
  std::string Parameters(uint32_t rgb, bool background) const;

  void Clear(const Cell* cells, std::string& out);
  // One row from shown to wanted, by plain writes; updates state and shown.
  void WriteRowChanges(const Cell* wanted, int row, Cell* shown, State& state,
                       std::string& out) const;
  // The cell of the last column, by way of the column left of it (see the file's comment).
  void WriteLastColumn(const Cell* wanted, int row, Cell* shown, State& state,
                       std::string& out) const;
  // Writes the cell at the cursor with its pen; returns what the terminal then shows there.
  Cell PutCell(const Cell& cell, State& state, std::string& out) const;
  void DeleteChars(int count, Cell* shown, const State& state, std::string& out) const;
  void InsertChars(int count, Cell* shown, const State& state, std::string& out) const;
  void MoveTo(int column, int row, State& state, std::string& out) const;
  void MoveShortest(int column, int row, const State& state, std::string& out) const;
  // MoveTo, or writing over the cells in between where that is shorter.
  void MoveAlong(const Cell* wanted, int column, int row, State& state, std::string& out) const;
  void SetPen(const Cell& cell, State& state, std::string& out) const;
  void SetWholePen(const Cell& cell, State& state, std::string& out) const;

  int width_;
  int height_;
  Style style_;
  bool known_ = false;
  State state_;
  std::vector<Cell> shown_;
  std::vector<Cell> wanted_;  // the text screen's cells as cells
};

}  // namespace term
