// One caller's session, whichever ad it shows: the line's pace (--bps), the caller's time,
// Ctrl-C and 03h, a hang-up, a suspend and a resize, the drain at the end, the modes put back
// on every way out, and the program's status. An ad's door is an adapter over it: it queues the
// bytes of its pictures, takes the caller's bytes as keys, and says how its picture ends and
// starts again (SessionScreen).
//
// The session waits in poll() only (CallerLine::Wait): for the next moment the adapter names,
// the caller's input, the line's room and the pace, so that the end of the call (the end of
// input, a hang-up, a reset, a failed write) ends the program within a moment with
// cli::kExitLineGone and "PROGRAM: the caller's line is gone" on standard error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/caller_line.h"
#include "door/line_pacer.h"
#include "door/line_plan.h"

namespace door {

// What an ad's door gives its session.
class SessionScreen {
 public:
  // The bytes that give the terminal back as the ad found it: its colours, its cursor, its
  // screen. Sent before a suspend and at the end.
  virtual void EndPicture(std::string& out) = 0;
  // A terminal shared with others may have lost the picture (a resize, a continue after a
  // suspend): the bytes that start it again; the next frame is to be sent whole.
  virtual void RestartPicture(std::string& out) = 0;
  // The caller's data bytes since the last call, read at nowUs (only for a session that keeps
  // keys, and not while the terminal's answers are awaited).
  virtual void TakeInput(const std::string& bytes, int64_t nowUs) {
    (void)bytes;
    (void)nowUs;
  }
  // The next moment the adapter must be woken at without input (a lone Esc to settle), and
  // the wake-up itself.
  virtual int64_t WakeAtUs() const { return INT64_MAX; }
  virtual void Wake(int64_t nowUs) { (void)nowUs; }

 protected:
  ~SessionScreen() = default;
};

enum class SessionEnd : uint8_t { kNone, kBreak, kTimeUp };

class Session {
 public:
  // program names the program in its lines on standard error.
  Session(const LinePlan& plan, CallerLine& line, uint32_t bps, const char* program)
      : plan_(plan), line_(line), pacer_(bps), program_(program) {}

  // How a session takes the caller's input and breaks.
  struct Manner {
    bool keepsKeys = false;    // the caller's data bytes go to SessionScreen::TakeInput
    bool breakEnds = false;    // Serve returns at a break (else the ad asks, TakeBreak)
    bool wholeFrames = false;  // Serve returns only once all that is queued has gone
  };

  // Catches the door's signals, takes the line's modes and starts the caller's time.
  void Open(SessionScreen& screen, Manner manner);

  // Sends what is queued at the line's pace, reads the caller's input and watches the signals
  // until untilUs; earlier at a break (when breaks end the session) or when the caller's time
  // is up.
  SessionEnd Serve(int64_t untilUs);
  void Queue(std::string_view bytes) { line_.Queue(bytes); }
  // Drops what is queued and not yet written but for the end of the sequence under way
  // (CallerLine::Cut), so that the end comes at once on a slow line.
  void Cut(bool utf8) { line_.Cut(utf8); }
  // Bytes still on their way: queued here, or written and still in the line's descriptor.
  size_t Waiting() const { return line_.Pending() + line_.Queued(); }

  // Reads what the caller has sent, without waiting.
  void ReadInput();
  // Whether a break (Ctrl-C, 03h) came since the last call.
  bool TakeBreak();
  // The terminal's answers are awaited: the caller's bytes are kept in Answers() (no more
  // than keptAtMost and one, so that a caller who floods the line cannot make it grow), not
  // taken as keys, and a 03h among them is no break. Ending the wait drops them and any break
  // so far.
  void Ask(bool asking, size_t keptAtMost = 0);
  const std::string& Answers() const { return input_; }

  // Whether the caller's side can send anything (a terminal's answers among it).
  bool HasInput() const { return line_.HasInput(); }
  // A terminal the ad shares with other programs (not a caller's line).
  bool SharedTerminal() const;
  // The screen's size the plan gives, else a shared terminal's, else the plan's (0 for none).
  void TerminalSize(int& columns, int& rows) const;

  // The end: the picture's end bytes, "Your time is up." when it is, everything the line
  // takes within a while, the modes back. Returns the status: cli::kExitBreak for a break,
  // else cli::kExitOk.
  int Finish(SessionEnd end);
  // The caller is gone: the modes back, the line said on standard error, the program ended
  // with cli::kExitLineGone.
  [[noreturn]] void LineLost();

  // How the last session of this process finished (kNone for none yet, or Esc), for a
  // listener that logs its calls.
  static SessionEnd LastEnd();
  // A listener's call: its log tells the hang-up, so the session does not say it as well.
  static void QuietLineGone();

 private:
  void Send(int64_t nowUs, bool& blocked);
  void Drain();
  void CheckSignals();
  void CheckQuit();
  void Suspend();

  const LinePlan plan_;
  CallerLine& line_;
  LinePacer pacer_;
  const char* program_;
  SessionScreen* screen_ = nullptr;
  Manner manner_;
  std::string input_;
  std::string out_;
  std::optional<int64_t> timeUpUs_;
  bool asking_ = false;
  size_t keptAtMost_ = 0;
  bool draining_ = false;
  bool inputEnded_ = false;  // the end of input came with a break still to end with
  bool ending_ = false;      // a signal's end is under way
};

}  // namespace door
