// The virtual time of a capture, counted in ticks of a fixed rate (the tunnel ad's 70 Hz
// retraces, the banner ad's milliseconds) and read in the whole units a file wants: GIF frame
// delays in hundredths, recording timestamps in milliseconds. A reading is always the whole
// units elapsed, never ahead of the ticks, so delays taken one after another add up to the
// run's length instead of drifting from it.
#pragma once

#include <cstdint>

namespace capturekit {

class TickClock {
 public:
  explicit constexpr TickClock(uint32_t ticksPerSecond) : ticksPerSecond_(ticksPerSecond) {}

  // Moves the clock on to ticks since the start; the clock never goes back.
  constexpr void AdvanceTo(uint64_t ticks) {
    if (ticks > ticks_) ticks_ = ticks;
  }
  constexpr void Advance(uint64_t ticks) { ticks_ += ticks; }

  constexpr uint64_t Ticks() const { return ticks_; }
  constexpr uint64_t Milliseconds() const { return WholeUnits(1000); }
  constexpr uint64_t Hundredths() const { return WholeUnits(100); }

  // Hundredths elapsed since the previous call (or the start): one frame's delay.
  constexpr uint64_t TakeHundredths() {
    const uint64_t now = Hundredths();
    const uint64_t delay = now - taken_;
    taken_ = now;
    return delay;
  }

 private:
  // Whole seconds and the rest apart, so that no tick count can overflow the product.
  constexpr uint64_t WholeUnits(uint64_t unitsPerSecond) const {
    return ticks_ / ticksPerSecond_ * unitsPerSecond +
           ticks_ % ticksPerSecond_ * unitsPerSecond / ticksPerSecond_;
  }

  uint32_t ticksPerSecond_;
  uint64_t ticks_ = 0;
  uint64_t taken_ = 0;  // hundredths handed out by TakeHundredths
};

}  // namespace capturekit
