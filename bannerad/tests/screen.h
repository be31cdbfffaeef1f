// Reading the console's cells in tests: characters and colours of a stretch of a row, as
// strings, so that an expectation reads like the screen.
#pragma once

#include <cstdint>
#include <string>

#include "bannerad/host.h"

namespace bannerad {

struct Cell {
  uint8_t character;
  uint8_t attribute;
};

inline Cell CellAt(int column, int row) {
  const uint8_t* cell = ScreenCells() + ((row - 1) * ScreenWidth() + (column - 1)) * 2;
  return Cell{cell[0], cell[1]};
}

inline std::string RowText(int row, int first, int last) {
  std::string text;
  for (int c = first; c <= last; ++c) text += static_cast<char>(CellAt(c, row).character);
  return text;
}

// One letter a cell for the foregrounds the ad uses: W white, B light blue, G dark grey;
// any other foreground as '?'.
inline char ColourLetter(uint8_t attribute) {
  switch (attribute & 0x0F) {
    case 15:
      return 'W';
    case 9:
      return 'B';
    case 8:
      return 'G';
    default:
      return '?';
  }
}

inline std::string RowColours(int row, int first, int last) {
  std::string colours;
  for (int c = first; c <= last; ++c) colours += ColourLetter(CellAt(c, row).attribute);
  return colours;
}

// "W:1-23 B:24" style spans into one letter a column, for columns 1..last.
inline std::string Spans(std::initializer_list<std::pair<char, std::pair<int, int>>> spans) {
  std::string out;
  for (const auto& [letter, range] : spans) out.append(range.second - range.first + 1, letter);
  return out;
}

}  // namespace bannerad
