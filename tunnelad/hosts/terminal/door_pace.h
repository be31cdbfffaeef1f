// The pace of the tunnel on a caller's line: the ad's steps at the refreshes of the 70.086 Hz
// grid (hostkit/refresh_pacing.h), three a pass, whatever the line does; a late step
// runs at once and a stall is never made up by a burst. Each finished pass's frame goes to the
// line only when nothing of an earlier frame still waits in it, so the line holds at most one
// frame and the next frame sent is never older than the pass it was drawn at. Frames the line
// cannot take are skipped, never queued.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostkit/refresh_pacing.h"
#include "tunnelad/display.h"

namespace tunnelad {

class DoorPace {
 public:
  explicit DoorPace(int64_t startUs) : startUs_(startUs) {}

  // When the ad's next step is due, in the clock's microseconds; nowUs when it is late.
  int64_t StepDueUs(int64_t nowUs) const {
    const RetraceStep step = NextRetrace(refresh_, (nowUs - startUs_) * 1000);
    return step.sleep ? startUs_ + (step.wakeNs + 999) / 1000 : nowUs;
  }

  // The step due has run at nowUs. passEnded: it finished a pass; waitingBytes: what the line
  // still holds. True when that pass's frame is to be drawn and sent now.
  bool StepTaken(int64_t nowUs, bool passEnded, size_t waitingBytes) {
    refresh_ = NextRetrace(refresh_, (nowUs - startUs_) * 1000).refresh;
    if (!passEnded) return false;
    if (waitingBytes != 0) {
      ++skipped_;
      return false;
    }
    ++frames_;
    return true;
  }

  uint64_t Refresh() const { return refresh_; }
  uint64_t Frames() const { return frames_; }
  uint64_t Skipped() const { return skipped_; }

 private:
  int64_t startUs_;
  uint64_t refresh_ = 0;
  uint64_t frames_ = 0, skipped_ = 0;
};

}  // namespace tunnelad
