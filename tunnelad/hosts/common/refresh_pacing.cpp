#include "tunnelad/hosts/common/refresh_pacing.h"

namespace tunnelad {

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

}  // namespace tunnelad
