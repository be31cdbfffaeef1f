#include "hostkit/refresh_pacing.h"

#include <time.h>

#include <cerrno>

namespace hostkit {

int64_t RefreshTimeNs(uint64_t n) {
  // Whole kiloseconds first, so that the product below stays far inside 64 bits for any run.
  uint64_t kiloseconds = n / vga::kRefreshesPerKilosecond;
  uint64_t rest = n % vga::kRefreshesPerKilosecond;
  return static_cast<int64_t>(kiloseconds) * kNsPerKilosecond +
         static_cast<int64_t>(rest) * kNsPerKilosecond /
             static_cast<int64_t>(vga::kRefreshesPerKilosecond);
}

uint64_t LastRefreshAtOrBefore(int64_t elapsedNs) {
  if (elapsedNs <= 0) return 0;
  uint64_t kiloseconds = static_cast<uint64_t>(elapsedNs / kNsPerKilosecond);
  int64_t rest = elapsedNs % kNsPerKilosecond;
  uint64_t n = kiloseconds * vga::kRefreshesPerKilosecond +
               static_cast<uint64_t>(rest * static_cast<int64_t>(vga::kRefreshesPerKilosecond) /
                                     kNsPerKilosecond);
  // The division above may land one refresh short of a time that RefreshTimeNs rounded down.
  while (RefreshTimeNs(n + 1) <= elapsedNs) ++n;
  return n;
}

RetraceStep NextRetrace(uint64_t last, int64_t elapsedNs) {
  RetraceStep step;
  int64_t due = RefreshTimeNs(last + 1);
  if (elapsedNs < due) {
    step.refresh = last + 1;
    step.sleep = true;
    step.wakeNs = due;
  } else {
    step.refresh = LastRefreshAtOrBefore(elapsedNs);
  }
  return step;
}

int64_t MonotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void SleepUntilNs(int64_t deadlineNs) {
  timespec until;
  until.tv_sec = static_cast<time_t>(deadlineNs / 1'000'000'000);
  until.tv_nsec = static_cast<long>(deadlineNs % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

bool RefreshClock::Wait() {
  const RetraceStep step = NextRetrace(refresh_, MonotonicNs() - startNs_);
  if (step.sleep) SleepUntilNs(startNs_ + step.wakeNs);
  refresh_ = step.refresh;
  return step.sleep;
}

}  // namespace hostkit
