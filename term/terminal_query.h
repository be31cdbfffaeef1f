// What the caller's terminal can draw, asked of the terminal itself, and the drawing chosen
// from that, the drop file and the environment.
//
// The query asks, in one write: the cell's size in pixels (XTWINOPS 16t), the text area's
// size in pixels (XTWINOPS 14t) and the room a sixel picture has (XTSMGRAPHICS, which xterm
// answers where it refuses window operations), the text area's size in cells (a cursor
// position report with the cursor sent to the bottom right corner and back, which BBS
// terminals answer too), whether an SGR colour of 24 bits is kept (set one, then read it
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
  int areaWidth = 0, areaHeight = 0;    // the text area in pixels (14t)
  int sixelWidth = 0, sixelHeight = 0;  // the largest sixel picture it shows now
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

// The cell size of a sixel terminal that says it draws sixels and tells no size in pixels:
// the VT340's, whose 80 x 24 text screen is its 800 x 480 pixels of sixel picture.
constexpr int kVt340CellWidth = 10, kVt340CellHeight = 20;

// The option given, else code page 437 blocks on a line slower than kPictureBps, sixel where
// the terminal says so, UTF-8 cells where it takes UTF-8, and code page 437 blocks otherwise
// (a plain-text caller too: nothing else could show it).
// The cell size is the terminal's, else its text area's in pixels over its size in cells where
// that divides evenly. Without it the sixel picture is given the room the terminal tells (the
// text area, or its sixel area, the smaller of the two), else, for a terminal whose device
// attributes say sixel, the room of a VT340's cells; a terminal that said nothing at all gets
// no room, and so the smallest picture.
// The shape is held to Bounded, whoever gave it.
DrawingChoice ChooseDrawing(RenderOption option, const TerminalFacts& facts);

// A line carries 10 bits a byte: a start bit, 8 data bits and a stop bit.
constexpr int64_t kLineBitsPerByte = 10;

// Asks the terminal on a caller's session (door/session.h) and waits for its answers as
// AnswerWait says, until DA1's answer is in, or the caller's time is up; bps is the pace
// the session sends at, 0 for none. Returns the answers; the session still keeps what else
// arrives as answers until session.Ask(false), and what comes after that is its input.
template <class Session, class Clock>
TerminalAnswers AskTerminal(Session& session, uint32_t bps, Clock nowUs) {
  session.Ask(true, kMaxAnswerBytes);
  session.Queue(QueryBytes());
  // The query's time at the session's pace, twice over; a second where it does not pace.
  const int64_t sendUs = bps == 0 ? 1000 * 1000
                                  : static_cast<int64_t>(QueryBytes().size()) * 2 *
                                        kLineBitsPerByte * 1000 * 1000 / bps;
  AnswerWait wait(nowUs(), sendUs);
  size_t seen = 0;
  for (;;) {
    const int64_t now = nowUs();
    if (session.Waiting() > 0) wait.Sending(now);
    if (session.Answers().size() != seen) {
      wait.Arrived(now);
      seen = session.Answers().size();
    }
    if (now >= wait.EndUs() || seen > kMaxAnswerBytes || ParseAnswers(session.Answers()).answered)
      break;
    // Any end but none (the session's first) is the caller's time up: a break does not end
    // a session that asks.
    using End = decltype(session.Serve(0));
    if (session.Serve(std::min(wait.EndUs(), now + 10 * 1000)) != End{}) break;
  }
  return ParseAnswers(session.Answers());
}

}  // namespace term
