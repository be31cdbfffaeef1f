// The terminal and door host of the banner ad, on the caller's line (caller_line.h).
//
// The screen is the terminal's size at start (80 x 25 on a line that is no terminal, or the
// size a CHAIN.TXT gives), its default background stands for the black the ad finds. Ctrl-C
// stands for Ctrl-Break: its signal only sets the break flag, and so does a 03h byte from a
// door's caller. The host waits in poll() only, with the caller's input in the same wait as
// the frame's delay and the paced output (--bps), so that the end of the call (end of input,
// a hang-up, a reset, a failed write) ends the ad within a moment, with cli::kExitLineGone; when
// the caller's time is used up, the ad ends with status 0 and says so. At every end the modes
// of a terminal go back and the screen stays as drawn. A suspend (SIGTSTP) gives the terminal
// back before the program stops, and on SIGCONT the ad takes it over again; then, and after
// every SIGWINCH, the whole screen is painted again from the cells. Every other signal that
// would end the program (door/door_signals.h) ends it by that signal once the colours and the
// modes are back, SIGHUP with cli::kExitLineGone. The screen keeps the size it had at start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bannerad/ansi/screen_writer.h"
#include "bannerad/host.h"
#include "door/caller_line.h"
#include "door/line_pacer.h"
#include "door/line_plan.h"
#include "door/standard_error.h"

namespace bannerad {

// What the door says when the caller has gone, at whatever moment it finds out.
constexpr const char* kLineGoneLine = "bannerad: the caller's line is gone\n";

class TerminalHost final : public ConsoleHost {
 public:
  TerminalHost(const door::LinePlan& plan, door::CallerLine& line, uint32_t bps)
      : plan_(plan), line_(line), pacer_(bps) {}

  StartScreen OpenScreen() override;
  bool TakeBreakPress() override;
  void DropTypedKeys() override { line_.DropInput(); }
  void CloseScreen(int status) override;

  // After every frame: the screen goes out, paced, while the frame's delay passes; the
  // caller's input, the signals and the time left are watched all the while. False once the
  // caller's time is up.
  bool Present(uint16_t ms);
  // The caller's time is used up: the screen as drawn, the colours back, and a line that says
  // so. Returns the program's status.
  int EndTimeUp();

 private:
  // The screen on a line that is no terminal.
  static constexpr int kDefaultWidth = 80;
  static constexpr int kDefaultHeight = 25;

  // How one write of what the pace allows went.
  enum class Sending : uint8_t {
    kSent,     // some bytes went
    kRetry,    // the write was interrupted: try again at once
    kBlocked,  // the line takes nothing now: wait until it can
    kPaced,    // the pace allows nothing yet: wait until it does
  };

  void NewWriter();
  bool SharedTerminal() const;
  // The update of the screen, queued for the line.
  void Send(bool finish);
  void ReadInput();

  // Sends what is queued at the line's pace and waits until deadlineUs has passed too. While
  // draining (at the end) it returns once everything is sent, or the line has taken nothing
  // for a while; otherwise it returns false as soon as the caller's time is up.
  bool Pump(int64_t deadlineUs, bool draining);
  Sending SendAllowed(int64_t nowUs);
  // The longest the next wait may last: until the deadline once all is sent, until the pace
  // allows more, or until the caller's time is up, and never long enough to miss a signal.
  int64_t WaitUs(int64_t nowUs, int64_t deadlineUs, bool blocked, bool draining) const;
  // Waits at most waitUs for the caller's input (which it reads) or, when blocked, for the
  // line to take bytes again; a signal cuts it short.
  void WaitForLine(int64_t waitUs, bool blocked);
  // At the end only a quit signal counts: a repaint or a suspend then would leave the terminal
  // in the ad's colours.
  void WatchSignals(bool draining);

  [[noreturn]] void LineLost();
  void CheckSignals();
  void Suspend();
  void CheckQuit();

  const door::LinePlan plan_;
  door::CallerLine& line_;
  door::LinePacer pacer_;
  std::unique_ptr<ScreenWriter> writer_;
  std::string out_;
  std::optional<int64_t> timeUpUs_;
  bool inputEnded_ = false;  // the end of input came with a break still to show
  bool ending_ = false;      // a signal's end is under way
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
};

}  // namespace bannerad
