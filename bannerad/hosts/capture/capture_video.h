// The banner ad's run as a video for bannerad-capture --video: the screen drawn as the VGA's
// text mode shows it (bannerad/render), at a constant 35.043 frames a second, every second
// refresh of the text mode's 70.086 Hz. The ad's own frames come at virtual milliseconds
// (its marquee steps every 200 ms); each video frame shows the screen as it stood at that
// frame's moment, so a step appears within one frame, 28.5 ms, of its time, and the blink
// phase, which turns every 16 refreshes, turns every 8 frames exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "capturekit/video_files.h"

namespace bannerad {

class BannerVideo {
 public:
  // The screen is columns x rows cells; its picture, 9 x 16 pixels a cell, must be even across.
  bool Begin(std::FILE* out, capturekit::VideoKind kind, int columns, int rows,
             capturekit::ImageScale scale = {});
  // The screen shows cells (code, attribute, row by row) from nowMs on.
  bool Show(uint64_t nowMs, const uint8_t* cells);
  // The run ended at endMs: the frames up to then, and at least one of the last screen.
  bool Finish(uint64_t endMs);

  const capturekit::VideoWriter& Writer() const { return writer_; }

 private:
  // Sends the next frame, of the screen as it stands.
  bool SendFrame();
  // Sends the frames whose moments come before limitMs, or up to it when through.
  bool SendUntil(uint64_t limitMs, bool through);

  capturekit::VideoWriter writer_;
  int columns_ = 0, rows_ = 0;
  std::vector<uint8_t> cells_;   // the screen since the last Show
  std::vector<uint8_t> pixels_;  // its picture, colour numbers 0..15
  uint64_t next_ = 0;       // the frame to send next
  bool shownSent_ = false;  // whether a frame holds the screen of the last Show
};

}  // namespace bannerad
