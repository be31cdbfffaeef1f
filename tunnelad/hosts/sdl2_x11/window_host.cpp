#include "tunnelad/hosts/sdl2_x11/window_host.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>

#include "hostkit/refresh_pacing.h"
#include "hostkit/time_of_day.h"
#include "tty/raw_terminal.h"
#include "tunnelad/hosts/sdl2_x11/window_desktop.h"
#include "tunnelad/hosts/sdl2_x11/window_keys.h"

namespace tunnelad {

namespace {

constexpr char kWindowTitle[] = "tunnelad";
// The pause before the keys typed so far are discarded and the one key is waited for.
constexpr int kReportPauseMs = 500;
// SDL's events are taken when the display has sent something, and besides at least this
// often, for what SDL does on its own clock (it nudges the screen saver every 30 s).
constexpr uint64_t kRetracesBetweenLooks = 70;

// The terminal while the failure report waits for its key, for a signal that ends the wait to
// give its modes back.
tty::RawTerminal gReportTerminal(STDIN_FILENO);

void RestoreModesAndEnd(int signal) {
  gReportTerminal.Restore();
  raise(signal);  // the handler was reset on entry: the signal now ends the program
}

// Waits for one key on the terminal, as the PC waits at its failure report. Keys typed before
// the report are not taken for the answer. However the wait ends, by a key, the end of input
// or a signal (Ctrl-C, a hang-up, termination), the terminal gets its modes back.
void WaitForTerminalKey() {
  SDL_Delay(kReportPauseMs);
  tcflush(STDIN_FILENO, TCIFLUSH);
  constexpr int kEnding[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
  struct sigaction previous[std::size(kEnding)] = {};
  for (size_t i = 0; i < std::size(kEnding); ++i) {
    // A signal ignored from the start (a background job's Ctrl-C) stays ignored.
    if (sigaction(kEnding[i], nullptr, &previous[i]) != 0 || previous[i].sa_handler == SIG_IGN)
      continue;
    struct sigaction action {};
    action.sa_handler = RestoreModesAndEnd;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(kEnding[i], &action, nullptr);
  }
  if (gReportTerminal.Take(tty::KeysAsTyped)) {
    char key;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    gReportTerminal.Restore();
  }
  for (size_t i = 0; i < std::size(kEnding); ++i) sigaction(kEnding[i], &previous[i], nullptr);
}

// A kiosk's ending signal, noted for the next poll: the ad then ends as after Esc.
volatile sig_atomic_t gKioskSignalled = 0;

void NoteKioskSignal(int) { gKioskSignalled = 1; }

// SDL would turn SIGINT and SIGTERM into a request to quit, which a kiosk ignores: they are
// the kiosk's own here, with SIGHUP.
void TakeKioskSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    // A signal ignored from the start (a background job's Ctrl-C) stays ignored.
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = NoteKioskSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

bool WindowHost::OpenScreen() {
  SDL_SetMainReady();
  if (start_.kiosk) {
    TakeKioskSignals();
    keys_.Lock(start_.kioskKey);
  }
  // Drawing straight into the window's own surface (shared memory on X11) costs a small part
  // of what a GL context or a renderer's full-window stretch would, presenting 70 times a
  // second; it also never waits for the monitor, which would add its own pacing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // What a desktop lists as holding its screen saver off (SDL's own words otherwise).
  SDL_SetHint(SDL_HINT_APP_NAME, kWindowTitle);
  SDL_SetHint(SDL_HINT_SCREENSAVER_INHIBIT_ACTIVITY_NAME, "Showing a BBS advert");
  const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driverChosen && !WaylandReachable()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const std::string reason = driverChosen ? SDL_GetError() : NoDisplayReason();
    std::fprintf(stderr, "tunnelad: no window: %s\n", reason.c_str());
    return false;
  }
  // Without a desktop SDL falls back to drivers that draw into memory nobody sees; a run
  // like that would animate for ever with no way to press Esc. Those count as no display
  // unless someone picked one on purpose through SDL_VIDEODRIVER.
  if (!driverChosen && IsInvisibleDriver(SDL_GetCurrentVideoDriver())) {
    std::fprintf(stderr, "tunnelad: no window: %s\n", NoDisplayReason().c_str());
    SDL_Quit();
    return false;
  }
  // SDL holds the screen saver off by default, unless SDL_VIDEO_ALLOW_SCREENSAVER says
  // otherwise; the ad is made to run unwatched, so it always does. On X11 SDL asks the
  // session bus (org.freedesktop.ScreenSaver) first and suspends the X server's own saver
  // (MIT-SCREEN-SAVER) when there is no such service.
  SDL_DisableScreenSaver();
  // A window larger than the display would cost its pixels at every present, for nothing seen.
  int width = start_.width, height = start_.height;
  if (FitWithinDisplay(width, height))
    std::fprintf(stderr,
                 "tunnelad: --window %dx%d is larger than the display; the window is %dx%d\n",
                 start_.width, start_.height, width, height);
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_) {
    WatchX11Failures(window_);
    desktopFullscreen_ = DesktopDoesFullscreen(window_);
    if (start_.fullscreen || start_.kiosk) SetFullscreen(true);
    SDL_ShowWindow(window_);
  }
  if (window_ && !x11_.Open(window_)) SDL_GetWindowSurface(window_);
  if (!window_ || (!x11_.IsOpen() && !SDL_GetWindowSurface(window_))) {
    std::fprintf(stderr, "tunnelad: no window: %s\n", SDL_GetError());
    CloseWindow();
    SDL_Quit();
    return false;
  }
  // A blank pointer over the window, in a window or fullscreen; elsewhere the desktop's own.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  startNs_ = MonotonicNs();
  return true;
}

void WindowHost::ReportFailure(const char* report) {
  std::fputs(report, stderr);
  std::size_t length = std::strlen(report);
  if (length == 0 || report[length - 1] != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
  // Only a person at a terminal can answer; a script or a service must not hang here.
  if (isatty(STDIN_FILENO)) WaitForTerminalKey();
}

void WindowHost::PresentAtRetrace() {
  RetraceStep step = NextRetrace(refresh_, MonotonicNs() - startNs_);
  bool sent = false;
  if (step.sleep) {
    sent = WaitForRetrace(startNs_ + step.wakeNs);
  } else {
    ++lateWaits_;
    sent = DisplaySent(0);
  }
  refresh_ = step.refresh;
  ++waits_;
  if (sent || waits_ % kRetracesBetweenLooks == 0 || EventsWaiting()) HandleEvents();
  Present();
}

bool WindowHost::WaitForRetrace(int64_t deadlineNs) {
  if (!x11_.IsOpen()) {
    SleepUntilNs(deadlineNs);
    return true;
  }
  // The wait is the display's poll: one wake-up at the retrace when it sends nothing.
  for (;;) {
    const int64_t leftNs = deadlineNs - MonotonicNs();
    if (leftNs <= 0) return false;
    if (DisplaySent(leftNs)) break;
  }
  // Events: they are taken at the retrace, as the ad would see them then.
  SleepUntilNs(deadlineNs);
  return true;
}

bool WindowHost::DisplaySent(int64_t waitNs) {
  if (!x11_.IsOpen()) return true;
  const timespec timeout{static_cast<time_t>(waitNs / 1'000'000'000),
                         static_cast<long>(waitNs % 1'000'000'000)};
  pollfd sent[2] = {{x11_.DisplayDescriptor(), POLLIN, 0}, {x11_.Descriptor(), POLLIN, 0}};
  if (ppoll(sent, sent[1].fd < 0 ? 1 : 2, &timeout, nullptr) <= 0) return false;
  if (sent[1].revents != 0 && x11_.TakeErrors()) windowGone_ = true;
  return sent[0].revents != 0;
}

bool WindowHost::EventsWaiting() {
  return !x11_.IsOpen() || x11_.EventsQueued() || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

KeyString WindowHost::TakeKey() {
  // Another client destroyed the window: the run ends as a closed window's does.
  if ((X11WindowGone() || windowGone_) && !windowGoneSaid_) {
    windowGoneSaid_ = true;
    std::fputs("tunnelad: the window was destroyed by another program; the ad ends\n", stderr);
    keys_.RequestEnd();
  }
  if (gKioskSignalled) keys_.RequestEnd();
  return keys_.Take();
}

TimeOfDay WindowHost::TimeNow() { return SystemTimeOfDay(); }

void WindowHost::CloseScreen() {
  CloseWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowHost::PrintStats() const {
  double seconds = static_cast<double>(MonotonicNs() - startNs_) / 1e9;
  std::fprintf(
      stderr,
      "tunnelad: %llu retraces in %.3f s (%.3f/s), %llu late, %llu presents, "
      "%.3f passes/s, %llu keys typed, %llu dropped\n",
      static_cast<unsigned long long>(waits_), seconds,
      seconds > 0 ? static_cast<double>(waits_) / seconds : 0.0,
      static_cast<unsigned long long>(lateWaits_), static_cast<unsigned long long>(presents_),
      seconds > 0 ? static_cast<double>(waits_) / 3.0 / seconds : 0.0,
      static_cast<unsigned long long>(keysTyped_), static_cast<unsigned long long>(keysDropped_));
}

void WindowHost::Present() {
  if (!window_) return;
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) {
    picture_.Forget();
    return;
  }
  if (x11_.IsOpen()) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (x11_.Resize(width, height)) picture_.Forget();
    const bool fresh = !picture_.Shown();
    const int spans = picture_.Paint(
        ScreenPixels(), ScreenPalette(), x11_.Size(),
        [this](uint8_t red, uint8_t green, uint8_t blue) { return x11_.Map(red, green, blue); });
    if (fresh || spans > 0) {
      x11_.Send(picture_, picture_.Changed(), fresh ? -1 : spans);
      ++presents_;
    }
    return;
  }
  // After a resize the old surface is gone; asking again gives the new one.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const bool fresh = !picture_.Shown();
  if (fresh) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  const Canvas canvas{static_cast<uint8_t*>(surface->pixels), surface->pitch,
                      surface->format->BytesPerPixel, surface->w, surface->h};
  const int spans = picture_.Paint(ScreenPixels(), ScreenPalette(), canvas,
                                   [surface](uint8_t red, uint8_t green, uint8_t blue) {
                                     return SDL_MapRGB(surface->format, red, green, blue);
                                   });
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  if (fresh) {
    SDL_UpdateWindowSurface(window_);
  } else if (spans > 0) {
    SDL_UpdateWindowSurfaceRects(window_, picture_.Changed(), spans);
  }
  if (spans > 0) ++presents_;
}

void WindowHost::CloseWindow() {
  x11_.Close();
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
}

}  // namespace tunnelad
