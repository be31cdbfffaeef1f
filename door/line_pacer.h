// Paces output as a modem line of a given speed carries it: ten bits a byte (a start bit,
// eight data bits, a stop bit), so a 2,400 bps line takes 240 bytes a second. The line is
// modelled as busy until the last byte handed to it has gone out; bytes are let through in
// chunks of about kChunkMs of line time, at least one byte, so that a slow line still moves
// byte by byte and a fast one costs few writes. A host that wakes a little after the line is
// free (poll() counts in whole milliseconds) loses no line time: within a chunk's time the
// line counts as still busy. An idle line saves up no time: the next bytes go at the line's
// speed from the moment they come.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace door {

class LinePacer {
 public:
  static constexpr int kBitsPerByte = 10;
  static constexpr int64_t kChunkMs = 10;

  // 0: no pacing, every byte may go at once.
  explicit LinePacer(uint32_t bitsPerSecond = 0) : bps_(bitsPerSecond) {}

  bool Paced() const { return bps_ != 0; }

  // How many bytes may be handed to the line at nowUs (microseconds of a monotonic clock);
  // 0 until ReadyUs.
  size_t Allowed(int64_t nowUs) const {
    if (bps_ == 0) return SIZE_MAX;
    if (nowUs < busyUntilUs_) return 0;
    const int64_t perChunk = int64_t{bps_} * kChunkMs / (1000 * kBitsPerByte);
    return static_cast<size_t>(std::max<int64_t>(1, perChunk));
  }

  // bytes went to the line at nowUs.
  void Sent(size_t bytes, int64_t nowUs) {
    if (bps_ == 0) return;
    // In bit-microseconds, so that rounding never adds up over a long run.
    const bool idle = nowUs > busyUntilUs_ + kChunkMs * 1000;
    const int64_t start = idle ? nowUs : busyUntilUs_;
    carryBitUs_ += static_cast<int64_t>(bytes) * kBitsPerByte * 1000000;
    busyUntilUs_ = start + carryBitUs_ / bps_;
    carryBitUs_ %= bps_;
  }

  // When the line is free for the next bytes.
  int64_t ReadyUs() const { return busyUntilUs_; }

 private:
  uint32_t bps_;
  int64_t busyUntilUs_ = INT64_MIN / 2;
  int64_t carryBitUs_ = 0;
};

}  // namespace door
