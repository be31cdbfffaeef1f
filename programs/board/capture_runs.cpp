// The capture runs of board make (capture_runs.h).
#include "programs/board/capture_runs.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "cli/ending_signals.h"
#include "cli/exit_status.h"

namespace board {

namespace {

// How long a run stopped with SIGTERM has to remove its temporaries before SIGKILL.
constexpr int kStopGraceMs = 1000;

// Takes the status of every run that has ended since the last look.
void ReapEnded(std::vector<CaptureRun>& runs) {
  for (CaptureRun& run : runs) {
    if (run.pid < 0 || run.ended) continue;
    if (waitpid(run.pid, &run.status, WNOHANG) == run.pid) run.ended = true;
  }
}

bool AllEnded(const std::vector<CaptureRun>& runs) {
  for (const CaptureRun& run : runs)
    if (run.pid >= 0 && !run.ended) return false;
  return true;
}

long long MsSince(const struct timespec& start) {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
}

}  // namespace

SignalsWaited::SignalsWaited() : waited_(cli::EndingSignals()) {
  // A signal ignored when board started (nohup, a background job's SIGINT) stays ignored.
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction old {};
    if (sigismember(&waited_, signal) == 1 && sigaction(signal, nullptr, &old) == 0 &&
        old.sa_handler == SIG_IGN)
      sigdelset(&waited_, signal);
  }
  sigaddset(&waited_, SIGCHLD);
  sigprocmask(SIG_BLOCK, &waited_, &saved_);
}

SignalsWaited::~SignalsWaited() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

int SignalsWaited::TakePending() const {
  sigset_t ending = waited_;
  sigdelset(&ending, SIGCHLD);
  const struct timespec none {};
  const int signal = sigtimedwait(&ending, nullptr, &none);
  return signal > 0 ? signal : 0;
}

bool StartRun(CaptureRun& run, const SignalsWaited& signals) {
  const std::string path =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / run.tool).string();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (std::string& argument : run.arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  // fork rather than posix_spawn: the child must ask for SIGTERM at board's death before it
  // runs the tool, and posix_spawn has no way to.
  run.pid = fork();
  if (run.pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);  // board died before the request took hold
    sigprocmask(SIG_SETMASK, &signals.Saved(), nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  return run.pid > 0;
}

RunsEnd WaitForRuns(std::vector<CaptureRun>& runs, const SignalsWaited& signals,
                    const struct timespec& start, int seconds, int& signal) {
  for (;;) {
    ReapEnded(runs);
    if (AllEnded(runs)) return RunsEnd::kAllDone;
    const long long left = seconds * 1000LL - MsSince(start);
    if (left <= 0) return RunsEnd::kTimedOut;
    const struct timespec wait {
      static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000
    };
    const int taken = sigtimedwait(&signals.Waited(), nullptr, &wait);
    if (taken > 0 && taken != SIGCHLD) {
      signal = taken;
      return RunsEnd::kSignal;
    }
  }
}

void StopRuns(std::vector<CaptureRun>& runs) {
  ReapEnded(runs);
  for (CaptureRun& run : runs)
    if (run.pid > 0 && !run.ended) kill(run.pid, SIGTERM);
  struct timespec start {};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (!AllEnded(runs) && MsSince(start) < kStopGraceMs) {
    const struct timespec pause { 0, 10 * 1000000 };
    nanosleep(&pause, nullptr);
    ReapEnded(runs);
  }
  for (CaptureRun& run : runs) {
    if (run.pid <= 0 || run.ended) continue;
    kill(run.pid, SIGKILL);
    while (waitpid(run.pid, &run.status, 0) < 0 && errno == EINTR) {
    }
    run.ended = true;
  }
}

const CaptureRun* FailedRun(const std::vector<CaptureRun>& runs) {
  for (const CaptureRun& run : runs)
    if (!(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)) return &run;
  return nullptr;
}

void EndBySignal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(cli::kExitSignalBase + signal);  // not reached for a signal whose default ends the program
}

}  // namespace board
