// The terminal drawings as files: one frame as code page 437 ANSI art with a SAUCE record, one
// frame as a sixel picture, and the cells drawing of a whole run as an asciinema v2 recording.
// Each returns or appends the file's bytes in memory, for the capture tool to write.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "term/drawer.h"
#include "tunnelad/board.h"

namespace tunnelad {

// The cp437 drawing of frame, 80 x 25, as BBS software shows ANSI art, with the board's title
// in the SAUCE record.
std::string AnsFile(const term::Frame& frame, const TunnelBoard& board);

// frame as a sixel picture, each pixel scaleX x scaleY.
std::string SixelFile(const term::Frame& frame, int scaleX, int scaleY);

// A recording of the cells drawing in 24-bit colour, a frame at a time, each event holding
// what the drawing sent for that frame.
class CastRecording {
 public:
  CastRecording(int columns, int rows);
  // Appends the drawing of frame, shown at nowMs milliseconds into the run.
  void AddFrame(const term::Frame& frame, uint64_t nowMs);
  // The recording's text since the last call (the header first), for the caller to write.
  std::string TakeText() { return std::exchange(text_, std::string()); }

 private:
  term::Drawer drawer_;
  std::string text_;
  std::string sent_;
};

}  // namespace tunnelad
