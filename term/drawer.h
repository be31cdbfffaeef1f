// Draws the tunnel ad's 320 x 200 x 256 screen in a terminal, one of three ways: as a sixel
// picture (the frame exactly), as UTF-8 braille and block cells in 24-bit or 256 colour, or as
// code page 437 half blocks in the 16 ANSI colours. A host makes one Drawer for the caller's
// terminal, sends what Begin appends, then what Draw appends for each frame it shows, and what
// End appends when it leaves. Draw sends only what changed since the frame before it.
//
// The rules that turn pixels into cells (which dot is lit, a cell's colour, the text drawn as
// characters) are in cell_picture.h; docs/terminal-drawing.md states them for people.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "term/cell.h"
#include "term/frame.h"

namespace term {

class AnsiWriter;

enum class Drawing : uint8_t { kSixel, kCells, kCp437 };

// What the host knows of the caller's terminal; a cell size of 0 is unknown. Where it is, the
// area is the room in pixels the sixel picture is sized by (0: none known, the smallest
// picture); the cell size is what places a picture's changed rows alone.
struct TerminalShape {
  int columns = 80, rows = 25;
  int cellWidth = 0, cellHeight = 0;
  int areaWidth = 0, areaHeight = 0;
  Colours colours = Colours::k16;
  bool utf8 = false;
};

// The largest terminal a drawing is made for: a 4K screen in a small font is about 640 x 180
// cells of 6 x 12 pixels, and a large font's cell some 40 pixels high. A caller's terminal
// says its size itself, so whatever it says is held to these: the pictures, the cells kept of
// the last frame and every product of a size stay small (megabytes, far from int's range).
constexpr int kMaxColumns = 640, kMaxRows = 320;
constexpr int kMaxCellPixels = 64;

// shape with its size held to 1 .. kMaxColumns x kMaxRows and its cell size to 0 (unknown) ..
// kMaxCellPixels a side, its area to what cells of that size make; a cell size or an area of
// which a side is unknown is unknown.
TerminalShape Bounded(TerminalShape shape);

class Drawer {
 public:
  Drawer(Drawing drawing, const TerminalShape& shape);
  ~Drawer();
  Drawer(Drawer&&) noexcept;
  Drawer& operator=(Drawer&&) noexcept;

  // Sets the terminal up: the alternate screen where it has one, cursor hidden, cleared.
  void Begin(std::string& out);
  // Appends what turns the picture last drawn into frame: everything after Begin or
  // Invalidate, otherwise only what changed.
  void Draw(const Frame& frame, std::string& out);
  // The caller's screen is unknown: the next Draw sends all.
  void Invalidate();
  // Puts the terminal back: colours, cursor, the screen and modes Begin changed.
  void End(std::string& out);

  // The sixel picture's scale: each screen pixel becomes scale x scale pixels.
  int SixelScale() const { return sixelScale_; }
  // The drawing sends UTF-8: a cut in what it sent must not part a character's bytes.
  bool Utf8() const { return drawing_ == Drawing::kCells; }

 private:
  Drawing drawing_;
  TerminalShape shape_;
  int sixelScale_ = 1;
  bool known_ = false;  // the terminal shows the last frame drawn
  std::vector<uint8_t> shownPixels_;
  std::vector<uint8_t> shownPalette_;
  std::vector<Cell> cells_;             // cells: the picture of the frame drawn last
  std::unique_ptr<AnsiWriter> writer_;  // cells and cp437: what the terminal shows

  void DrawSixel(const Frame& frame, std::string& out);
  void DrawCells(const Frame& frame, std::string& out);
  void DrawCp437(const Frame& frame, std::string& out);
};

}  // namespace term
