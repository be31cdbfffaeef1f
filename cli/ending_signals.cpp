// The ending signals' handler and the temporaries it removes (ending_signals.h).
#include "cli/ending_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace cli {

namespace {

// The temporaries' names as the signal handler finds them: strdup'd, so that nothing the
// handler reads moves while it runs.
constexpr int kMaxTemporaries = 16;
std::atomic<char*> gTemporaries[kMaxTemporaries];

void RemoveTemporariesAndEnd(int signal) {
  for (std::atomic<char*>& name : gTemporaries) {
    if (char* path = name.load()) unlink(path);
  }
  // The handler was reset on entry and the signal is not held, so this ends the program the
  // way the signal would have, and the parent sees which it was.
  raise(signal);
}

}  // namespace

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                     SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR})
    sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

bool StartedIgnored(int signal) {
  struct sigaction old {};
  return sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN;
}

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  const sigset_t set = EndingSignals();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&set, signal) != 1) continue;
    if (StartedIgnored(signal)) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigfillset(&action.sa_mask);
    sigdelset(&action.sa_mask, signal);
    sigaction(signal, &action, nullptr);
  }
}

SignalsHeld::SignalsHeld() {
  const sigset_t set = EndingSignals();
  sigprocmask(SIG_BLOCK, &set, &saved_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

int RememberTemporary(const std::string& path) {
  for (int slot = 0; slot < kMaxTemporaries; ++slot) {
    if (gTemporaries[slot].load() == nullptr) {
      gTemporaries[slot].store(strdup(path.c_str()));
      return slot;
    }
  }
  return -1;
}

void ForgetTemporary(int slot) {
  if (slot >= 0) std::free(gTemporaries[slot].exchange(nullptr));
}

}  // namespace cli
