// Files of a colour text screen, for both capture tools: the cells as they stand, ANSI art with
// a SAUCE record, and an asciinema v2 recording built one output event at a time. Each takes
// the screen as explicit cells and returns or appends the file's bytes in memory, for the
// caller to send to a file, a pipe or anywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace term {

// A text screen: width x height cells of two bytes (character code, attribute) row by row
// from the top left, and the cursor's column and row, 1-based.
struct TextScreen {
  const uint8_t* cells = nullptr;
  int width = 0;
  int height = 0;
  int cursorColumn = 1;
  int cursorRow = 1;
};

// The cells as they are, then the cursor's column and row, a byte each.
std::string CellsFile(const TextScreen& screen);

// What the SAUCE record says of a piece of art; each field is cut or padded to its width.
struct SauceInfo {
  std::string_view title;   // 35 characters
  std::string_view author;  // 20
  std::string_view group;   // 20
  std::string_view date;    // 8, CCYYMMDD
};

// The screen as ANSI art the way BBS software shows it (bright foregrounds through bold, code
// page 437 bytes), then the SAUCE record with the art's size, width and height.
std::string AnsFile(const TextScreen& screen, const SauceInfo& sauce);

// The first line of a recording of a terminal of width x height.
std::string CastHeader(int width, int height);
// Appends the event of a terminal sent bytes at nowMs milliseconds into the recording.
void AppendCastOutput(uint64_t nowMs, std::string_view bytes, std::string& cast);

// The output of a run as a modem line of bitsPerSecond would deliver it, 10 bits a byte (a
// start bit, 8 data bits, a stop bit): bytes handed to the line at nowMs go out one after the
// other from then on, or from when the line has sent what it held before, whichever is later.
// Each event of the recording holds the characters whose last byte arrives within one
// millisecond, stamped with that millisecond (never ahead of the arrival); a UTF-8 character
// is never split between events.
class PacedCast {
 public:
  explicit PacedCast(uint32_t bitsPerSecond) : bitsPerSecond_(bitsPerSecond) {}

  // Appends the events of bytes handed to the line at nowMs.
  void AppendOutput(uint64_t nowMs, std::string_view bytes, std::string& cast);

 private:
  uint32_t bitsPerSecond_;
  uint64_t free_ = 0;  // when the line is free again, in 1/bitsPerSecond milliseconds
};

// Appends text as a JSON string, quoted, with quotes, backslashes and control bytes escaped;
// other bytes go as they are, so UTF-8 stays UTF-8.
void AppendJsonString(std::string_view text, std::string& out);

}  // namespace term
