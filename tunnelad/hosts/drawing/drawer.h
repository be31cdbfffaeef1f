// The 320 x 200 screen drawn on a character terminal: as a sixel picture, as UTF-8 characters
// in 256 or 24-bit colour, or as code page 437 blocks in the 16 ANSI colours. A Drawer keeps
// what the caller's screen shows, so that each Draw sends only what changed.
#pragma once

#include <cstdint>
#include <string>

namespace tunnelad::drawing {

enum class Drawing : uint8_t { kSixel, kCells, kCp437 };
enum class Colours : uint8_t { k16, k256, kTrue };

struct TerminalShape {
  int columns = 80, rows = 25;
  int cellWidth = 0, cellHeight = 0;  // pixels of a character cell; 0: not known
  Colours colours = Colours::k16;
  bool utf8 = false;
};

// 320 * 200 palette indices row by row; 256 * 3 DAC values 0..63.
struct Frame {
  const uint8_t* pixels;
  const uint8_t* palette;
};

class Drawer {
 public:
  Drawer(Drawing drawing, const TerminalShape& shape);
  // Sets the terminal up: cursor hidden, modes, clear.
  void Begin(std::string& out);
  // Only what changed since the last Draw (all of it after Begin or Invalidate).
  void Draw(const Frame& frame, std::string& out);
  // The caller's screen is unknown: the next Draw sends all.
  void Invalidate();
  // Puts the terminal back: colours, cursor, modes.
  void End(std::string& out);

 private:
  static constexpr int kColumns = 80, kRows = 25;
  TerminalShape shape_;
  uint8_t shown_[kRows][kColumns] = {};
  bool known_ = false;
};

}  // namespace tunnelad::drawing
