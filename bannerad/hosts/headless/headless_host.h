// A host with no screen and no person: a virtual clock, and a Ctrl-Break that is pressed
// during a chosen delay. The capture tool and the tests run the ad on it, so the same
// arguments always give the same cells, byte for byte. It drives the ad both ways a host can
// (host.h): blocking, with Present after every frame, as the capture tool does; or from a
// clock of its own, with OnClock, as a browser page would. Both give the same screens at the
// same virtual times.
//
// Does not: show anything, read the system's clock or a keyboard, or wait: a run takes as long
// as the ad's own work.
#pragma once

#include <cstdint>
#include <functional>

#include "bannerad/bannerad.h"
#include "bannerad/host.h"

namespace bannerad {

class HeadlessHost final : public ConsoleHost {
 public:
  // breakAfter: Ctrl-Break is pressed during that delay, counting from 1; 0 never.
  explicit HeadlessHost(StartScreen screen = {}, uint32_t breakAfter = 0)
      : screen_(screen), breakAfter_(breakAfter) {}

  // Called whenever the display is to catch up with the cells: after every frame, before its
  // delay, and at the end, with the virtual time in milliseconds.
  void OnShow(std::function<void(uint64_t nowMs)> show) { show_ = std::move(show); }

  // The blocking drive: shows the frame just run, then lets its delay pass at once.
  //   while (RunStep(ad, delayMs)) host.Present(delayMs);
  void Present(uint16_t delayMs) {
    BeginDelay();
    nowMs_ += delayMs;
  }

  // A fixed run of the blocking drive, as bannerad-capture makes it: frames frames, and one
  // more while a break pressed in the last delay waits, so that it is still acted on by the
  // next write.
  void RunFrames(BannerAd& ad, uint32_t frames) {
    uint16_t delayMs = 0;
    for (uint32_t i = 0; (i < frames || BreakWaiting()) && RunStep(ad, delayMs); ++i)
      Present(delayMs);
  }

  // The clock-driven drive: call it whenever the clock ticks, with the clock's time. It runs
  // the next frame once the previous frame's delay is over, shows it and notes when its own
  // delay ends; before then it does nothing. False once the program has ended.
  bool OnClock(BannerAd& ad, uint64_t clockMs) {
    if (ended_) return false;
    if (clockMs < dueMs_) return true;
    nowMs_ = clockMs;
    uint16_t delayMs = 0;
    if (!RunStep(ad, delayMs)) return false;
    BeginDelay();
    dueMs_ = nowMs_ + delayMs;
    return true;
  }

  StartScreen OpenScreen() override { return screen_; }
  bool TakeBreakPress() override {
    const bool pending = breakPending_;
    breakPending_ = false;
    return pending;
  }
  void DropTypedKeys() override { keysWaiting_ = 0; }
  void CloseScreen(int status) override {
    ended_ = true;
    status_ = status;
    if (show_) show_(nowMs_);
  }

  // A key typed on the keyboard: the ad never reads it, so it only waits.
  void TypeKey() { ++keysWaiting_; }
  void PressBreak() { breakPending_ = true; }

  uint32_t Delays() const { return delays_; }
  uint64_t NowMs() const { return nowMs_; }
  bool BreakWaiting() const { return breakPending_; }
  int KeysWaiting() const { return keysWaiting_; }
  bool Ended() const { return ended_; }
  int Status() const { return status_; }

 private:
  // A delay starts: the screen shows, and this may be the delay the break is pressed in.
  void BeginDelay() {
    ++delays_;
    if (show_) show_(nowMs_);
    if (delays_ == breakAfter_) breakPending_ = true;
  }

  StartScreen screen_;
  uint32_t breakAfter_;
  std::function<void(uint64_t)> show_;
  uint32_t delays_ = 0;
  uint64_t nowMs_ = 0;
  uint64_t dueMs_ = 0;  // when the clock-driven drive runs its next frame
  bool breakPending_ = false;
  int keysWaiting_ = 0;
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace bannerad
