#include "tunnelad/hosts/capture/capture_progress.h"

#include <unistd.h>

#include <cstdio>

#include "tunnelad/hosts/capture/capture_options.h"
#include "tunnelad/hosts/headless/headless_host.h"

namespace tunnelad {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
// From here on a run takes several seconds, and a line before it says what is coming.
constexpr uint32_t kLongRunPasses = 10000;
constexpr uint32_t kRetracesPerPass = 3;

}  // namespace

CaptureProgress::CaptureProgress(uint32_t passes, uint64_t rawBytes, bool gif)
    : shown_(isatty(STDERR_FILENO) == 1),
      passes_(passes),
      start_(Clock::now()),
      nextDraw_(start_ + kRedrawInterval) {
  if (!shown_ || passes < kLongRunPasses) return;
  const uint64_t adSeconds = uint64_t{passes} * kRetracesPerPass / kRetracesPerSecond;
  std::fprintf(stderr, "%s: %u passes, %llu:%02llu of the ad", kProgram, passes,
               static_cast<unsigned long long>(adSeconds / 60),
               static_cast<unsigned long long>(adSeconds % 60));
  if (rawBytes != 0)
    std::fprintf(stderr, "; --raw writes %llu bytes", static_cast<unsigned long long>(rawBytes));
  if (gif) std::fputs("; the GIF grows with every pass", stderr);
  std::fputs("\n", stderr);
}

bool CaptureProgress::Due() {
  if (!shown_) return false;
  const Clock::time_point now = Clock::now();
  if (now < nextDraw_) return false;
  nextDraw_ = now + kRedrawInterval;
  return true;
}

void CaptureProgress::Draw(uint32_t pass, uint64_t bytes, size_t heldFrames) {
  const Clock::time_point now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = pass / seconds;
  const double left = rate > 0 ? (passes_ - pass) / rate : 0;
  std::fprintf(stderr, "\r\x1B[K%s: pass %u of %u, %.0f passes/s, %.0f s left, %llu bytes so far",
               kProgram, pass, passes_, rate, left, static_cast<unsigned long long>(bytes));
  if (heldFrames > 0) std::fprintf(stderr, ", the GIF's first %zu frames held", heldFrames);
  drawn_ = true;
}

CaptureProgress::~CaptureProgress() {
  if (drawn_) std::fputs("\r\x1B[K", stderr);
}

}  // namespace tunnelad
