// Retrace pacing for a host without a vertical retrace of its own: a grid of refreshes at the
// 70.086 Hz of the 320 x 200 x 256 mode, counted from a start moment on a monotonic clock.
// Every refresh time is computed from the start, never by adding up periods, so a long run
// does not drift. The grid itself is arithmetic on nanoseconds; RefreshClock puts it on the
// system's monotonic clock and sleeps, for a host that has nothing else to wait for.
#pragma once

#include <cstdint>

#include "vga/vga.h"

namespace hostkit {

constexpr int64_t kNsPerKilosecond = 1'000'000'000'000;

// Nanoseconds from the start to refresh number n; refresh 0 is the start itself.
int64_t RefreshTimeNs(uint64_t n);

// The number of the last refresh at or before elapsedNs; 0 for a moment before the start.
uint64_t LastRefreshAtOrBefore(int64_t elapsedNs);

// What one retrace wait does.
struct RetraceStep {
  uint64_t refresh = 0;  // the refresh the wait returns at
  bool sleep = false;    // false when the caller is late and returns at once
  int64_t wakeNs = 0;    // when sleep: the moment to sleep until, from the start
};

// The wait that follows one which returned at refresh `last`, called at elapsedNs from the
// start. On time, it sleeps until refresh last + 1. Once that refresh has passed (a stalled
// or minimised window), it returns at once and counts the latest refresh that has passed as
// its own, so the next wait sleeps again and a stall is never made up by a burst of passes.
RetraceStep NextRetrace(uint64_t last, int64_t elapsedNs);

// The monotonic clock in nanoseconds, and a sleep until a moment on it (a signal's
// interruption sleeps on).
int64_t MonotonicNs();
void SleepUntilNs(int64_t deadlineNs);

// The grid on the monotonic clock: Start makes now refresh 0, and each Wait sleeps to the next
// refresh as NextRetrace says.
class RefreshClock {
 public:
  void Start() {
    startNs_ = MonotonicNs();
    refresh_ = 0;
  }
  // Returns at the next refresh; false when it had passed already and Wait returned at once.
  bool Wait();
  uint64_t Refresh() const { return refresh_; }
  int64_t StartNs() const { return startNs_; }

 private:
  int64_t startNs_ = 0;
  uint64_t refresh_ = 0;
};

}  // namespace hostkit
