// A caller's session (session.h).
#include "door/session.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "cli/exit_status.h"
#include "door/door_signals.h"
#include "door/standard_error.h"

namespace door {

namespace {

// The longest single wait: a signal that comes just before a wait is still seen this soon.
constexpr int64_t kMaxWaitUs = 250 * 1000;
// At the end, a line that takes no byte for this long is given up.
constexpr int64_t kDrainStallUs = 5 * 1000 * 1000;
constexpr const char kTimeUpLine[] = "\r\nYour time is up.\r\n";

SessionEnd lastEnd = SessionEnd::kNone;
bool quietLineGone = false;

}  // namespace

void Session::Open(SessionScreen& screen, Manner manner) {
  screen_ = &screen;
  manner_ = manner;
  CatchDoorSignals();
  if (manner.keepsKeys) line_.KeepInput(input_);
  line_.TakeModes();
  if (plan_.secondsLeft) timeUpUs_ = NowUs() + *plan_.secondsLeft * 1000000;
}

SessionEnd Session::Serve(int64_t untilUs) {
  // The input ended with a break that has been taken, and the ad goes on: nobody is left.
  if (!draining_ && inputEnded_ && breakPending == 0) LineLost();
  for (;;) {
    CheckSignals();
    const int64_t now = NowUs();
    if (!draining_ && !asking_ && manner_.breakEnds && breakPending != 0) return SessionEnd::kBreak;
    if (!draining_ && timeUpUs_ && now >= *timeUpUs_) return SessionEnd::kTimeUp;
    screen_->Wake(now);
    bool blocked = false;
    if (line_.Pending() > 0) {
      const size_t before = line_.Pending();
      Send(now, blocked);
      if (line_.Pending() < before) continue;
    } else if (draining_) {
      return SessionEnd::kNone;
    }
    const bool sendingFrame = manner_.wholeFrames && line_.Pending() > 0;
    if (now >= untilUs && !sendingFrame) return SessionEnd::kNone;
    int64_t waitUs = std::min(kMaxWaitUs, screen_->WakeAtUs() - now);
    if (!sendingFrame) waitUs = std::min(waitUs, untilUs - now);
    if (timeUpUs_ && !draining_) waitUs = std::min(waitUs, *timeUpUs_ - now);
    if (line_.Pending() > 0 && !blocked) waitUs = std::min(waitUs, pacer_.ReadyUs() - now);
    if (line_.Wait(waitUs, !inputEnded_, blocked)) ReadInput();
  }
}

// One write of what the pace allows; a line that takes nothing now is blocked.
void Session::Send(int64_t nowUs, bool& blocked) {
  const size_t allowed = pacer_.Allowed(nowUs);
  if (allowed == 0) return;
  size_t written = 0;
  const CallerLine::Written result = line_.WriteSome(allowed, written);
  if (result == CallerLine::Written::kGone) LineLost();
  if (written > 0) pacer_.Sent(written, nowUs);
  blocked = result == CallerLine::Written::kWouldBlock;
}

// A 03h that came in before the end of input is still the caller's Ctrl-C: the ad ends with
// the break's status, showing what it can (a pipe's far end may still read), and writes to a
// line that is gone end it as the caller gone instead. The spent input is no longer polled.
void Session::ReadInput() {
  if (inputEnded_) return;
  const CallerLine::Input input = line_.ReadInput();
  if (asking_ && input_.size() > keptAtMost_) input_.resize(keptAtMost_ + 1);
  if (!input_.empty() && !asking_) {
    screen_->TakeInput(input_, NowUs());
    input_.clear();
  }
  if (input.breakByte && !asking_) breakPending = 1;
  if (!input.gone) return;
  if (breakPending == 0) LineLost();
  inputEnded_ = true;
}

bool Session::TakeBreak() {
  ReadInput();
  const bool pending = breakPending != 0;
  breakPending = 0;
  return pending;
}

void Session::Ask(bool asking, size_t keptAtMost) {
  asking_ = asking;
  keptAtMost_ = keptAtMost;
  if (asking) return;
  input_.clear();
  breakPending = 0;  // a 03h before the first picture does not count
}

bool Session::SharedTerminal() const { return line_.SharedTerminal(); }

void Session::TerminalSize(int& columns, int& rows) const {
  columns = plan_.columns;
  rows = plan_.rows;
  if (columns > 0 && rows > 0) return;
  line_.TerminalSize(columns, rows);
}

int Session::Finish(SessionEnd end) {
  lastEnd = end;
  out_.clear();
  screen_->EndPicture(out_);
  if (end == SessionEnd::kTimeUp) out_ += kTimeUpLine;
  line_.Queue(out_);
  Drain();
  line_.RestoreModes();
  return end == SessionEnd::kBreak ? cli::kExitBreak : cli::kExitOk;
}

void Session::Drain() {
  draining_ = true;
  int64_t progressUs = NowUs();
  while (line_.Pending() > 0 && NowUs() - progressUs < kDrainStallUs) {
    const size_t before = line_.Pending();
    Serve(NowUs() + 20 * 1000);
    if (line_.Pending() < before) progressUs = NowUs();
  }
  draining_ = false;
}

// Quit signals first; while draining only they count, since a repaint or a suspend then would
// leave the terminal in the ad's colours.
void Session::CheckSignals() {
  CheckQuit();
  if (draining_) return;
  if (stopPending != 0) {
    stopPending = 0;
    Suspend();
  }
  if (repaintPending != 0) {
    repaintPending = 0;
    // Only a terminal shared with others can have lost the picture; a caller's line keeps it,
    // and a plain-text caller would get the whole screen a second time.
    if (!SharedTerminal()) return;
    out_.clear();
    screen_->RestartPicture(out_);
    line_.Queue(out_);
  }
}

// Every ending signal puts the terminal back as at every other end (where the session
// drains, the end of the picture is queued already), then takes its usual course; a hang-up
// is the caller gone, unless what is left still goes out. What is left goes as fast as the
// line takes it: --bps only shows a slow line, and an end asked for is not to wait for it.
void Session::CheckQuit() {
  const int signal = quitSignal;
  if (signal == 0 || ending_) return;
  ending_ = true;
  pacer_ = LinePacer();
  if (!draining_) {
    out_.clear();
    screen_->EndPicture(out_);
    line_.Queue(out_);
  }
  Drain();
  if (IsHangUp(signal)) LineLost();
  line_.RestoreModes();
  EndBySignal(signal);
}

// The terminal goes back to the user's modes and colours, the program stops as SIGTSTP would
// have stopped it, and when it is continued the ad takes the terminal again and repaints.
void Session::Suspend() {
  out_.clear();
  screen_->EndPicture(out_);
  line_.Queue(out_);
  Drain();
  line_.RestoreModes();
  StopAsSuspended();
  line_.TakeModes();
  repaintPending = 1;
}

void Session::LineLost() {
  line_.RestoreModes();
  if (!quietLineGone) SayOnStandardError(LineGoneLine(program_));
  std::_Exit(cli::kExitLineGone);
}

SessionEnd Session::LastEnd() { return lastEnd; }

void Session::QuietLineGone() { quietLineGone = true; }

}  // namespace door
