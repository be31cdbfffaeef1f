// A host with no screen and no person: a virtual clock that advances 1/70 s at every retrace,
// and a keyboard buffer that a script fills. The capture tool and the tests run the ad on it,
// so the same arguments always give the same frame buffer, byte for byte.
//
// It serves both ways of driving the ad: RunPass, whose retrace waits tick the clock, or
// RunPassStep with a Tick from the caller after each step, as a page's own clock would give.
#pragma once

#include <cstdint>

#include "tunnelad/host.h"
#include "tunnelad/hosts/key_buffer.h"

namespace tunnelad {

constexpr uint32_t kHundredthsPerDay = 24u * 60u * 60u * 100u;
constexpr uint32_t kRetracesPerSecond = 70;  // the virtual refresh
constexpr uint32_t kNoon = 12u * 60u * 60u * 100u;

class HeadlessHost final : public DisplayHost {
 public:
  // The clock starts at startHundredths (since midnight). A host made withScreen = false acts
  // as a machine without the 256-colour mode.
  explicit HeadlessHost(uint32_t startHundredths = kNoon, bool withScreen = true)
      : start_(startHundredths % kHundredthsPerDay), withScreen_(withScreen) {}

  bool EnterMode() override { return withScreen_; }
  void ReportFailure(const char* report) override { report_ = report; }
  void WaitRetrace() override { Tick(); }
  KeyString PollKey() override { return keys_.Pop(); }
  TimeOfDay ReadClock() override;
  void EndProgram() override { ended_ = true; }

  // Lets one virtual retrace pass without the core asking.
  void Tick() { ++retraces_; }

  KeyBuffer& Keys() { return keys_; }
  uint64_t Retraces() const { return retraces_; }
  bool Ended() const { return ended_; }
  // The failure report, or null when there was none.
  const char* Report() const { return report_; }

  // Hundredths since midnight at the current virtual moment.
  uint32_t NowHundredths() const;

 private:
  uint32_t start_;
  bool withScreen_;
  uint64_t retraces_ = 0;
  bool ended_ = false;
  const char* report_ = nullptr;
  KeyBuffer keys_;
};

// Parses "HH:MM:SS.CC" into hundredths since midnight; false when it is not a valid time.
bool ParseTimeOfDay(const char* text, uint32_t& hundredths);

}  // namespace tunnelad
