// What the caller's terminal can draw, asked of the terminal itself, and the drawing chosen
// from that, the drop file and the environment.
//
// The query asks, in one write: the cell's size in pixels (XTWINOPS 16t), the text area's
// size (a cursor position report with the cursor sent to the bottom right corner and back,
// which BBS terminals answer too), whether an SGR colour of 24 bits is kept (set one, then read it back with
// DECRQSS), whether a character of three UTF-8 bytes moves the cursor one column (a cursor
// position report after it, then the line erased), and last the primary device attributes
// (DA1), whose parameter 4 says sixel. Terminals answer in order, so once DA1's answer is in,
// every answer that will come has come; a terminal that answers nothing is waited for only
// kQueryTimeoutUs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tunnelad/hosts/drawing/drawer.h"

namespace tunnelad {

constexpr int64_t kQueryTimeoutUs = 500 * 1000;

struct TerminalAnswers {
  bool answered = false;  // DA1 came: nothing more will
  bool sixel = false;
  int cellWidth = 0, cellHeight = 0;
  int columns = 0, rows = 0;
  bool trueColour = false;
  std::optional<bool> utf8;
};

// The bytes that ask; they leave the cursor at the start of an erased line and the colours
// as they were.
std::string_view QueryBytes();

// Reads the answers in what the terminal sent so far (from the start of its answer).
TerminalAnswers ParseAnswers(std::string_view bytes);

enum class RenderOption : uint8_t { kAuto, kSixel, kCells, kCp437 };

// What is known of the caller's terminal before the drawing is chosen.
struct TerminalFacts {
  bool ansi = true;   // false: the drop file says the caller's terminal is plain text
  bool door = false;  // a caller on a line: the environment describes the board's terminal
  int givenColumns = 0, givenRows = 0;  // the drop file's screen, or the terminal's own size
  const char* colorTerm = nullptr;      // COLORTERM
  const char* term = nullptr;           // TERM
  bool localeUtf8 = false;
  TerminalAnswers answers;
};

struct DrawingChoice {
  drawing::Drawing drawing = drawing::Drawing::kCp437;
  drawing::TerminalShape shape;
};

// The option given, else sixel where the terminal says so, UTF-8 cells where it takes UTF-8,
// and code page 437 blocks otherwise (a plain-text caller too: nothing else could show it).
DrawingChoice ChooseDrawing(RenderOption option, const TerminalFacts& facts);

}  // namespace tunnelad
