// The door's breaks and ends on Windows (door_signals.h): the console's control handler in
// place of the signals, and the performance counter as the monotonic clock.
#include <windows.h>

#include <cstdlib>

#include "door/door_signals.h"

namespace door {

volatile sig_atomic_t breakPending = 0;
volatile sig_atomic_t quitSignal = 0;
volatile sig_atomic_t stopPending = 0;
volatile sig_atomic_t repaintPending = 0;

namespace {

HANDLE signalEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);

// Runs on a thread of its own. Ctrl-C and Ctrl-Break are the break; closing the console, a
// log-off or a shut-down end the program, which Windows allows a moment for after this returns:
// the loop puts the console back in it.
BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      breakPending = 1;
      SetEvent(signalEvent);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      quitSignal = SIGTERM;
      SetEvent(signalEvent);
      Sleep(1000);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void* SignalEvent() { return signalEvent; }

void CatchSignal(int signal, void (*handler)(int)) { std::signal(signal, handler); }

// A program started by one that ignores Ctrl-C inherits that: the door takes it back.
void CatchDoorSignals() {
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

void IgnoreBrokenPipes() {}

bool IsHangUp(int) { return false; }

void StopAsSuspended() {}

void EndBySignal(int signal) { std::_Exit(128 + signal); }

int64_t NowUs() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<int64_t>(now.QuadPart / frequency * 1000000 +
                              now.QuadPart % frequency * 1000000 / frequency);
}

}  // namespace door
