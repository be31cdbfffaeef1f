// What the output files (output_files.h) need of signals: the signals that would end the
// program remove every temporary file still remembered first, then end it by the same signal,
// and a scope can hold them off while temporaries are made or renamed. The doors catch the
// same list of signals (door/door_signals.h).
#pragma once

#include <signal.h>

#include <string>

namespace cli {

// The signals that end a program by default and can be caught, the real-time ones among them.
// Faults of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) are
// not: they keep their default, and with it their core dump and the sanitizers' reports.
sigset_t EndingSignals();
// Whether the program was started with signal ignored (nohup): it is then left ignored.
bool StartedIgnored(int signal);

// Sets, once, the handler of every catchable ending signal that the program did not start
// with ignored.
void InstallSignalHandlers();

// Remembers a temporary for the handler to remove; returns its slot, or -1 when every slot is
// taken (then it is not removed on a signal).
int RememberTemporary(const std::string& path);
// Forgets the temporary of a slot RememberTemporary gave (-1 is nothing).
void ForgetTemporary(int slot);

// Holds the ending signals for a scope, so that a temporary is never made unseen by the
// handler and the renames of a commit are never cut off half way; one that came meanwhile
// ends the program as the scope is left.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace cli
