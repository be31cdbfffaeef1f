// The capture tools that board make runs beside itself, each a child process started without a
// shell. They end with board: when it is stopped by a signal it stops them before it ends, when
// it dies outright the kernel sends them SIGTERM, and a run that outlasts its time limit is
// stopped and reported rather than waited for for ever.
//
// The caller holds the ending signals and SIGCHLD blocked (SignalsWaited) from before the
// first start until the last wait, so that a signal is taken by the wait and never lost.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace board {

struct CaptureRun {
  std::string tool;  // a program installed beside board
  std::vector<std::string> arguments;
  pid_t pid = -1;
  bool ended = false;
  int status = 0;  // waitpid's, once ended
};

// Blocks the ending signals and SIGCHLD for a scope, and puts the mask back when it is left.
class SignalsWaited {
 public:
  SignalsWaited();
  ~SignalsWaited();
  SignalsWaited(const SignalsWaited&) = delete;
  SignalsWaited& operator=(const SignalsWaited&) = delete;

  // An ending signal already waiting, taken; 0 when there is none.
  int TakePending() const;
  const sigset_t& Waited() const { return waited_; }
  const sigset_t& Saved() const { return saved_; }

 private:
  sigset_t waited_;
  sigset_t saved_;
};

// Starts run from the folder board runs from, with the signal mask board had before `signals`.
bool StartRun(CaptureRun& run, const SignalsWaited& signals);

enum class RunsEnd { kAllDone, kTimedOut, kSignal };

// Waits until every started run has ended, the time limit is reached (seconds since `start`,
// a CLOCK_MONOTONIC reading) or an ending signal comes (put in signal). Runs still going are
// left going; StopRuns ends them.
RunsEnd WaitForRuns(std::vector<CaptureRun>& runs, const SignalsWaited& signals,
                    const struct timespec& start, int seconds, int& signal);

// Stops every run still going: SIGTERM, then SIGKILL to one that has not ended a second later;
// returns once all are reaped.
void StopRuns(std::vector<CaptureRun>& runs);

// The first run that did not end with status 0, or null.
const CaptureRun* FailedRun(const std::vector<CaptureRun>& runs);

// Ends the program the way signal would have, with its default action.
[[noreturn]] void EndBySignal(int signal);

}  // namespace board
