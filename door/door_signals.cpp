#include "door/door_signals.h"

#include <cstdlib>
#include <ctime>

#include "cli/ending_signals.h"

namespace door {

volatile sig_atomic_t breakPending = 0;
volatile sig_atomic_t quitSignal = 0;
volatile sig_atomic_t stopPending = 0;
volatile sig_atomic_t repaintPending = 0;

namespace {

void OnInterrupt(int) { breakPending = 1; }
void OnQuit(int signal) { quitSignal = signal; }
void OnStop(int) { stopPending = 1; }
void OnRepaint(int) { repaintPending = 1; }

}  // namespace

void CatchSignal(int signal, void (*handler)(int)) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  sigaction(signal, &action, nullptr);
}

void CatchDoorSignals() {
  const sigset_t ending = cli::EndingSignals();
  for (int signal = 1; signal < NSIG; ++signal)
    if (sigismember(&ending, signal) == 1 && !cli::StartedIgnored(signal))
      CatchSignal(signal, OnQuit);
  CatchSignal(SIGINT, OnInterrupt);
  CatchSignal(SIGTSTP, OnStop);
  CatchSignal(SIGCONT, OnRepaint);
  CatchSignal(SIGWINCH, OnRepaint);
  CatchSignal(SIGPIPE, SIG_IGN);
}

void IgnoreBrokenPipes() { CatchSignal(SIGPIPE, SIG_IGN); }

bool IsHangUp(int signal) { return signal == SIGHUP; }

void StopAsSuspended() {
  CatchSignal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  CatchSignal(SIGTSTP, OnStop);
}

void EndBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);
}

int64_t NowUs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

}  // namespace door
