// The signals of a door host and the flags their handlers set, which the host's loop takes:
// SIGINT is the break (Ctrl-C); every other signal that would end the program
// (cli::EndingSignals: SIGHUP, SIGTERM, SIGQUIT, SIGUSR1, SIGALRM, the real-time ones, ...)
// sets quitSignal, so that the host puts the screen and the terminal's modes back before it
// ends (SIGHUP as the caller gone); SIGTSTP asks for a suspend, SIGCONT and SIGWINCH for a
// repaint; SIGPIPE is ignored, so that a dropped line shows as a failed write. One that the
// program was started with ignored (nohup) stays ignored, Ctrl-C's aside. None restarts a
// system call: a signal cuts the host's poll() short and is seen at once.
// On Windows (door_signals_win32.cpp) the console's control handler sets the same flags:
// Ctrl-C and Ctrl-Break the break, closing the console and ending the session a termination;
// it sets an event as well, which the line's wait takes.
#pragma once

#include <csignal>
#include <cstdint>

namespace door {

extern volatile sig_atomic_t breakPending;
extern volatile sig_atomic_t quitSignal;  // the signal number, 0 for none
extern volatile sig_atomic_t stopPending;
extern volatile sig_atomic_t repaintPending;

void CatchSignal(int signal, void (*handler)(int));
void CatchDoorSignals();
// A write to a pipe or socket whose reader is gone fails instead of ending the program.
void IgnoreBrokenPipes();
// Whether a quit signal is the caller's hang-up.
bool IsHangUp(int signal);
// Stops the process as SIGTSTP would have; returns once it is continued, SIGTSTP caught again.
void StopAsSuspended();
// Ends the process by the signal's usual course (status 128 + signal should it return).
[[noreturn]] void EndBySignal(int signal);

// Microseconds of the monotonic clock.
int64_t NowUs();

#if defined(_WIN32)
// The event the control handler sets (a HANDLE), for a wait that a break is to cut short.
void* SignalEvent();
#endif

}  // namespace door
