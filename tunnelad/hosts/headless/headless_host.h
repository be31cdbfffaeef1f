// A host with no screen and no person: a virtual clock that advances 1/70 s at every retrace,
// and a keyboard buffer that a script fills. The capture tool, the page's fixed frames and the
// tests run the ad on it, so the same arguments always give the same frame buffer, byte for
// byte.
//
// It drives the ad both ways a host can (host.h): blocking, a Present after every step, as
// Pass and RunScripted do; or from a clock of its own, with a Tick from the caller after each
// RunStep, as a page would. Both give the same screens at the same virtual times.
//
// Does not: show anything, read the system's clock or a keyboard, or wait: a run takes as long
// as the ad's own work.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tunnelad/host.h"
#include "hostkit/key_script.h"
#include "hostkit/time_of_day.h"
#include "hostkit/key_buffer.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {

constexpr uint32_t kRetracesPerSecond = 70;  // the virtual refresh

// How a scripted run ended, and at which pass (counted from 1).
struct ScriptedEnd {
  enum class Why : uint8_t {
    kPasses,      // every pass ran
    kEsc,         // Esc ended the program at pass; the screen stays as it was
    kFullBuffer,  // a key of pass did not fit the keyboard buffer; the pass did not run
    kStopped,     // afterPass asked to stop after pass
  };
  Why why = Why::kPasses;
  uint32_t pass = 0;
};

class HeadlessHost final : public DisplayHost {
 public:
  // The clock starts at startHundredths (since midnight). A host made withScreen = false acts
  // as a machine without the 256-colour mode.
  explicit HeadlessHost(uint32_t startHundredths = kNoon, bool withScreen = true)
      : start_(startHundredths % kHundredthsPerDay), withScreen_(withScreen) {}

  bool OpenScreen() override { return withScreen_; }
  void ReportFailure(const char* report) override { report_ = report; }
  KeyString TakeKey() override { return keys_.Pop(); }
  TimeOfDay TimeNow() override { return TimeFromHundredths(NowHundredths()); }
  void CloseScreen() override { ended_ = true; }

  // Lets one virtual retrace pass without the core asking.
  void Tick() { ++retraces_; }
  // The blocking drive's wait after a step: nothing to show, and the retrace comes at once.
  void Present() { Tick(); }

  // The rest of the pass under way, blocking (RunBlockingPass). False once Esc has ended the
  // program.
  bool Pass(TunnelAd& ad);

  // A fixed run of the blocking drive, as tunnelad-capture and the page's fixed frames make
  // it, on an ad already started: passes passes, the keys of pass P (keys in order of pass,
  // as ParseKeyScript gives them) typed just before pass P polls, and afterPass(P) once pass P
  // has run; afterPass returns false to stop there.
  ScriptedEnd RunScripted(TunnelAd& ad, uint32_t passes, const std::vector<ScriptedKey>& keys,
                          const std::function<bool(uint32_t pass)>& afterPass = nullptr);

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

}  // namespace tunnelad
