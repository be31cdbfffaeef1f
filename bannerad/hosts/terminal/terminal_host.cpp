#include "bannerad/hosts/terminal/terminal_host.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "bannerad/ansi/ansi_writer.h"
#include "bannerad/ansi/plain_writer.h"
#include "cli/exit_status.h"
#include "door/door_signals.h"

namespace bannerad {

namespace {

// The longest single wait: a signal that comes just before a wait is still seen this soon.
constexpr int64_t kMaxWaitUs = 250 * 1000;
// At the end, a line that takes no byte for this long is given up.
constexpr int64_t kDrainStallUs = 5 * 1000 * 1000;
constexpr const char kTimeUpLine[] = "\r\nYour time is up.\r\n";

using door::breakPending;
using door::NowUs;
using door::quitSignal;
using door::repaintPending;
using door::stopPending;

}  // namespace

StartScreen TerminalHost::OpenScreen() {
  StartScreen screen;
  screen.width = kDefaultWidth;
  screen.height = kDefaultHeight;
  winsize size{};
  if (plan_.columns > 0 && plan_.rows > 0) {
    screen.width = static_cast<uint8_t>(plan_.columns);
    screen.height = static_cast<uint8_t>(plan_.rows);
  } else if (SharedTerminal() && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
             size.ws_row > 0) {
    screen.width = static_cast<uint8_t>(size.ws_col > 255 ? 255 : size.ws_col);
    screen.height = static_cast<uint8_t>(size.ws_row > 255 ? 255 : size.ws_row);
  }
  // The terminal's own colours: light grey on its default background.
  screen.attribute = 0x07;
  width_ = screen.width;
  height_ = screen.height;
  NewWriter();
  if (plan_.secondsLeft) timeUpUs_ = NowUs() + *plan_.secondsLeft * 1000000;

  door::CatchDoorSignals();
  line_.TakeModes();
  return screen;
}

bool TerminalHost::Present(uint16_t ms) {
  // The input ended with a break that did not count (it came before the start): no caller.
  if (inputEnded_ && breakPending == 0) LineLost();
  const int64_t deadline = NowUs() + int64_t{ms} * 1000;
  Send(false);
  return Pump(deadline, false);
}

bool TerminalHost::TakeBreakPress() {
  ReadInput();
  const bool pending = breakPending != 0;
  breakPending = 0;
  return pending;
}

void TerminalHost::CloseScreen(int) {
  Send(true);
  Pump(NowUs(), true);
  line_.RestoreModes();
}

int TerminalHost::EndTimeUp() {
  Send(true);
  line_.Queue(kTimeUpLine);
  Pump(NowUs(), true);
  line_.RestoreModes();
  return 0;
}

void TerminalHost::NewWriter() {
  if (plan_.output == door::LineOutput::kPlain) {
    writer_ = std::make_unique<PlainWriter>(width_, height_);
  } else {
    writer_ = std::make_unique<AnsiWriter>(
        width_, height_,
        plan_.output == door::LineOutput::kUtf8 ? Charset::kUtf8 : Charset::kCp437);
  }
}

bool TerminalHost::SharedTerminal() const {
  return (plan_.kind == door::LineKind::kTerminal || plan_.kind == door::LineKind::kStdio) &&
         isatty(line_.OutputFd());
}

void TerminalHost::Send(bool finish) {
  out_.clear();
  writer_->Update(ScreenCells(), CursorColumn(), CursorRow(), out_);
  if (finish) writer_->Finish(out_);
  line_.Queue(out_);
}

// A 03h that came in before the end of input is still the caller's Ctrl-Break: the ad shows
// "^C" on the line if it can (a pipe's far end may still read) and ends with the break's
// status; writes to a line that is gone end it as the caller gone instead. Either way the
// end comes within the next frame, and the spent input is no longer polled.
void TerminalHost::ReadInput() {
  if (inputEnded_) return;
  const door::CallerLine::Input input = line_.ReadInput();
  if (input.breakByte) breakPending = 1;
  if (!input.gone) return;
  if (breakPending == 0) LineLost();
  inputEnded_ = true;
}

bool TerminalHost::Pump(int64_t deadlineUs, bool draining) {
  int64_t progressUs = NowUs();
  for (;;) {
    WatchSignals(draining);
    const int64_t now = NowUs();
    if (!draining && timeUpUs_ && now >= *timeUpUs_) return false;
    bool blocked = false;
    if (line_.Pending() > 0) {
      const Sending sending = SendAllowed(now);
      if (sending == Sending::kSent) progressUs = now;
      if (sending == Sending::kSent || sending == Sending::kRetry) continue;
      blocked = sending == Sending::kBlocked;
      if (draining && now - progressUs > kDrainStallUs) return true;
    } else if (now >= deadlineUs) {
      return true;
    }
    WaitForLine(WaitUs(now, deadlineUs, blocked, draining), blocked);
  }
}

TerminalHost::Sending TerminalHost::SendAllowed(int64_t nowUs) {
  const size_t allowed = pacer_.Allowed(nowUs);
  if (allowed == 0) return Sending::kPaced;
  size_t written = 0;
  const door::CallerLine::Written result = line_.WriteSome(allowed, written);
  if (result == door::CallerLine::Written::kGone) LineLost();
  if (written > 0) {
    pacer_.Sent(written, nowUs);
    return Sending::kSent;
  }
  return result == door::CallerLine::Written::kWouldBlock ? Sending::kBlocked : Sending::kRetry;
}

int64_t TerminalHost::WaitUs(int64_t nowUs, int64_t deadlineUs, bool blocked, bool draining) const {
  int64_t waitUs = kMaxWaitUs;
  if (line_.Pending() == 0) {
    waitUs = std::min(waitUs, deadlineUs - nowUs);
  } else if (!blocked) {
    waitUs = std::min(waitUs, pacer_.ReadyUs() - nowUs);
  }
  if (!draining && timeUpUs_) waitUs = std::min(waitUs, *timeUpUs_ - nowUs);
  return waitUs;
}

void TerminalHost::WaitForLine(int64_t waitUs, bool blocked) {
  if (line_.Wait(waitUs, !inputEnded_, blocked)) ReadInput();
}

void TerminalHost::WatchSignals(bool draining) {
  if (draining) {
    CheckQuit();
  } else {
    CheckSignals();
  }
}

// Nobody is left to show anything to: the modes go back and the program ends.
void TerminalHost::LineLost() {
  line_.RestoreModes();
  door::SayOnStandardError(kLineGoneLine);
  std::_Exit(cli::kExitLineGone);
}

// Quit signals first; then a suspend, and a repaint wherever the terminal may have lost what
// the ad drew.
void TerminalHost::CheckSignals() {
  CheckQuit();
  if (stopPending != 0) {
    stopPending = 0;
    Suspend();
  }
  if (repaintPending != 0) {
    repaintPending = 0;
    // Only a terminal the ad shares with others can have lost what it drew; a caller's line
    // keeps it, and a plain-text caller would get the whole screen a second time.
    if (!SharedTerminal()) return;
    // A new writer knows nothing of the screen, so its first update clears it and sends
    // every cell.
    NewWriter();
    Send(false);
  }
}

// The terminal goes back to the user's modes and colours, the program stops as SIGTSTP
// would have stopped it, and when it is continued the ad takes the terminal again.
void TerminalHost::Suspend() {
  out_.clear();
  writer_->Finish(out_);
  line_.Queue(out_);
  Pump(NowUs(), true);
  line_.RestoreModes();
  door::StopAsSuspended();
  line_.TakeModes();
  repaintPending = 1;
}

// Every other ending signal: the screen stays as drawn and the colours and modes go back, as
// at every other end, then the signal takes its usual course; a hang-up is the caller gone,
// unless what is left still goes out. What is left goes as fast as the line takes it: --bps
// only shows a slow line, and an end asked for is not to wait for it.
void TerminalHost::CheckQuit() {
  const int signal = quitSignal;
  if (signal == 0 || ending_) return;
  ending_ = true;
  pacer_ = door::LinePacer();
  Send(true);
  Pump(NowUs(), true);
  if (signal == SIGHUP) LineLost();
  line_.RestoreModes();
  door::EndBySignal(signal);
}

}  // namespace bannerad
