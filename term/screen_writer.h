// What a host sends a screen through: the ANSI writer (ansi_writer.h) for terminals that take
// escape sequences, the plain writer (plain_writer.h) for callers whose terminals take text
// only. Both keep what the far side shows and send only what brings it up to date.
#pragma once

#include <cstdint>
#include <string>

namespace term {

class ScreenWriter {
 public:
  virtual ~ScreenWriter() = default;
  // Appends to out what turns the far side's screen into cells (W x H of character code and
  // attribute), with the cursor on (column, row), 1-based, as far as the writer can show it.
  virtual void Update(const uint8_t* cells, int column, int row, std::string& out) = 0;
  // Appends what puts the far side's colours back to its defaults.
  virtual void Finish(std::string& out) = 0;
};

}  // namespace term
