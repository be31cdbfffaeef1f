// What the caller's terminal can draw, asked of the terminal itself, and the drawing chosen
// from that, the drop file and the environment.
//
// The query asks, in one write: the cell's size in pixels (XTWINOPS 16t), the text area's
// size (a cursor position report with the cursor sent to the bottom right corner and back,
// which BBS terminals answer too), whether an SGR colour of 24 bits is kept (set one, then read it
// back with DECRQSS), whether a character of three UTF-8 bytes moves the cursor one column (a
// cursor position report after it, then the line erased), and last the primary device attributes
// (DA1), whose parameter 4 says sixel. Terminals answer in order, so once DA1's answer is in,
// every answer that will come has come; a terminal that answers nothing is waited for only
// kQueryTimeoutUs (AnswerWait). What a terminal says of its size is held to what a screen can
// be (Bounded).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "term/drawer.h"

namespace term {

constexpr int64_t kQueryTimeoutUs = 500 * 1000;
// A caller on a slow line answers byte by byte: the answers are still coming while no gap
// between their bytes is longer than this (a 50 bps line's byte is 200 ms).
constexpr int64_t kAnswerGapUs = 250 * 1000;
// However the answers trickle in, the ad starts this long after the query has left at most.
constexpr int64_t kQueryLongestUs = 4 * 1000 * 1000;
// All the answers together are under 100 bytes; past this much the caller is not answering.
constexpr size_t kMaxAnswerBytes = 4096;

// When the wait for the answers ends. It counts from when the query has left the door, which
// takes a slow line seconds: kQueryTimeoutUs after that, or later while answer bytes keep
// arriving, until kAnswerGapUs pass without one, but never later than kQueryLongestUs after
// the query should have left (a caller who reads nothing must still get the ad, and its Esc).
// The host ends the wait sooner once DA1's answer is in.
class AnswerWait {
 public:
  // The query was queued at nowUs; sendUs: the longest its leaving may take.
  AnswerWait(int64_t nowUs, int64_t sendUs) : leftUs_(nowUs), latestUs_(nowUs + sendUs) {}

  // At nowUs some of the query still waits to go out.
  void Sending(int64_t nowUs) { leftUs_ = std::min(nowUs, latestUs_); }
  // Bytes of an answer arrived at nowUs.
  void Arrived(int64_t nowUs) { lastByteUs_ = nowUs; }
  int64_t EndUs() const {
    return std::min(latestUs_ + kQueryLongestUs,
                    std::max(leftUs_ + kQueryTimeoutUs, lastByteUs_ + kAnswerGapUs));
  }

 private:
  int64_t leftUs_;    // when the query had left, as far as is known
  int64_t latestUs_;  // when it should have left at the latest
  int64_t lastByteUs_ = INT64_MIN / 2;
};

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
  uint32_t bps = 0;  // the line's speed: --bps, else the drop file's; 0 unknown
  TerminalAnswers answers;
};

// Below this a line carries too few pictures a second of sixel or UTF-8 cells for keys to show
// at once (a frame of them takes seconds at 9600 bps): the code page 437 blocks are chosen.
constexpr uint32_t kPictureBps = 19200;

struct DrawingChoice {
  Drawing drawing = Drawing::kCp437;
  TerminalShape shape;
};

// The option given, else code page 437 blocks on a line slower than kPictureBps, sixel where
// the terminal says so, UTF-8 cells where it takes UTF-8, and code page 437 blocks otherwise
// (a plain-text caller too: nothing else could show it).
// The shape is held to Bounded, whoever gave it.
DrawingChoice ChooseDrawing(RenderOption option, const TerminalFacts& facts);

}  // namespace term
