// Brings a terminal's screen up to date with the console's cells, sending as few bytes as it
// can: it keeps a copy of what the terminal shows and writes only what changed, with the
// cheapest cursor moves, colour changes only where the colour changes, and delete/insert
// character where a stretch of a row has moved sideways (the marquee).
//
// Colours go out as SGR 30-37/90-97 and 40-47 with blink 5; background 0 is written as the
// terminal's own default background. A blank cell's foreground is not visible, so it is not
// set for blanks. Characters go out as UTF-8 or as raw code page 437 bytes.
//
// Terminals differ after a write into the last column: VT100-like ones (xterm) keep the
// cursor there with a wrap pending, BBS terminals and ANSI.SYS wrap at once, and on the bottom
// row scroll the screen. So the writer never writes a character into the last column: a cell
// there is put in by writing it one column to the left and inserting a blank before it (ICH),
// which moves it over, and then writing its left neighbour again. Erasing is assumed to use
// the current background.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "term/screen_writer.h"

namespace term {

enum class Charset : uint8_t { kUtf8, kCp437 };

class AnsiWriter final : public ScreenWriter {
 public:
  AnsiWriter(int width, int height, Charset charset);

  // Appends to out what turns the terminal's screen into cells (W x H of character code and
  // attribute) with the cursor on (column, row), 1-based. The first call clears the screen,
  // as nothing is known of what it shows.
  void Update(const uint8_t* cells, int column, int row, std::string& out) override;

  // Appends the sequence that puts the terminal's colours back to its defaults.
  void Finish(std::string& out) override;

  // ANSI numbers its eight colours red first where the PC has blue first.
  static int AnsiColour(int pcColour) {
    constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsi[pcColour & 7];
  }

  // The cell's character as the terminal is sent it.
  static void AppendCharacter(uint8_t code, Charset charset, std::string& out);

 private:
  struct Pen {
    int8_t foreground = -1;  // -1: the terminal's default, not one of ours
    uint8_t background = 0;
    bool blink = false;
  };
  struct Shown {
    uint8_t code = ' ';
    Pen pen;
  };
  struct State {
    Pen pen;
    int column = 0;  // 0: not known
    int row = 0;
  };

  void Clear(const uint8_t* cells, std::string& out);
  // One row from shown to wanted, by plain writes; updates state and shown.
  void WriteRowChanges(const uint8_t* wanted, int row, Shown* shown, State& state,
                       std::string& out) const;
  // The cell of the last column, by way of the column left of it (see the file's comment).
  void WriteLastColumn(const uint8_t* wanted, int row, Shown* shown, State& state,
                       std::string& out) const;
  // Writes the cell at the cursor with its pen; returns what the terminal then shows there.
  Shown PutCell(const uint8_t* cell, State& state, std::string& out) const;
  void DeleteChars(int count, Shown* shown, const State& state, std::string& out) const;
  void InsertChars(int count, Shown* shown, const State& state, std::string& out) const;
  void MoveTo(int column, int row, State& state, std::string& out) const;
  // MoveTo, or writing over the cells in between where that is shorter.
  void MoveAlong(const uint8_t* wanted, int column, int row, State& state, std::string& out) const;
  void SetPen(const Pen& pen, bool visible, State& state, std::string& out) const;

  int width_;
  int height_;
  Charset charset_;
  bool known_ = false;
  State state_;
  std::vector<Shown> shown_;
};

}  // namespace term
