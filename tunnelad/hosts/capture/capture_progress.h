// Progress of a capture on standard error, for a person waiting at a terminal: passes done, the
// rate, the time left and the bytes written so far, one line redrawn a few times a second. A
// long run also says up front how much of the ad it covers and what it will write. Nothing at
// all when standard error is not a terminal, so that scripts and logs see only the errors.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tunnelad {

class CaptureProgress {
 public:
  // passes: the run's length; rawBytes: what --raw will write, 0 without it; gif: whether a
  // GIF is written as the run goes.
  CaptureProgress(uint32_t passes, uint64_t rawBytes, bool gif);
  // Once a pass: whether the line is to be drawn again now.
  bool Due();
  // Draws it: pass is the last one done, bytes what the outputs hold so far, heldFrames the
  // frames the GIF keeps in memory before it writes them.
  void Draw(uint32_t pass, uint64_t bytes, size_t heldFrames);
  // Clears the line, so that an error or the shell's prompt starts at the left.
  ~CaptureProgress();
  CaptureProgress(const CaptureProgress&) = delete;
  CaptureProgress& operator=(const CaptureProgress&) = delete;

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_ = false;
  bool drawn_ = false;
  uint32_t passes_;
  Clock::time_point start_, nextDraw_;
};

}  // namespace tunnelad
