// tunnelad: the tunnel ad in a desktop window, through SDL2.
//
// The window shows the 320 x 200 screen at 4:3 (960 x 720 to start with, or --window WxH, or
// desktop fullscreen with --fullscreen), its palette applied at every present. For a screen
// left running unattended, the mouse pointer is hidden over the window and the desktop's
// screen saver is held off while the program runs. PresentAtRetrace stands in for the VGA's
// vertical retrace after each of the ad's steps: it sleeps to the next refresh of a 70.086 Hz
// grid (hosts/common/refresh_pacing.h) and presents the screen then. Key events fill a PC-style keyboard buffer (window_keys.h). Closing the window acts
// like Esc. When no window can be opened, the failure report goes to standard error instead.
//
// Set TUNNELAD_WINDOW_STATS=1 to have the retrace and present counts printed at the end.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>
#include <string>

#include "cli/exit_status.h"
#include "boardfile/tunnel_board_file.h"
#include "cli/arguments.h"
#include "tunnelad/host.h"
#include "tunnelad/hosts/common/blocking_run.h"
#include "tunnelad/hosts/key_buffer.h"
#include "tunnelad/hosts/window/window_keys.h"
#include "tunnelad/hosts/common/refresh_pacing.h"
#include "tunnelad/hosts/window/window_view.h"
#include "tunnelad/tunnelad.h"
#include "vga/vga.h"

namespace tunnelad {
namespace {

constexpr char kWindowTitle[] = "tunnelad";
constexpr int kPaletteBytes = kPaletteEntries * 3;
// The pause before the keys typed so far are discarded and the one key is waited for.
constexpr int kReportPauseMs = 500;

int64_t MonotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void SleepUntilNs(int64_t deadlineNs) {
  timespec until;
  until.tv_sec = static_cast<time_t>(deadlineNs / 1'000'000'000);
  until.tv_nsec = static_cast<long>(deadlineNs % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// The terminal's modes while the failure report waits for its key, for a signal that ends
// the wait to put back.
termios gReportSaved;

void RestoreModesAndEnd(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &gReportSaved);
  raise(signal);  // the handler was reset on entry: the signal now ends the program
}

// Waits for one key on the terminal, as the PC waits at its failure report. Keys typed before
// the report are not taken for the answer. However the wait ends, by a key, the end of input
// or a signal (Ctrl-C, a hang-up, termination), the terminal gets its modes back.
void WaitForTerminalKey() {
  if (tcgetattr(STDIN_FILENO, &gReportSaved) != 0) return;
  termios raw = gReportSaved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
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
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    char key;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &gReportSaved);
  }
  for (size_t i = 0; i < std::size(kEnding); ++i) sigaction(kEnding[i], &previous[i], nullptr);
}

// Whether eight pixels are unchanged, in one comparison: a changed row holds only a few dots.
bool SameEight(const uint8_t* a, const uint8_t* b) {
  uint64_t x, y;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  return x == y;
}

bool IsInvisibleDriver(const char* name) {
  return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// Why no desktop window could be had, as the environment tells it: a display that is named
// but cannot be opened is said by its name.
std::string NoDisplayReason() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (x11 && *x11) return std::string("cannot open the display '") + x11 + "'";
  if (wayland && *wayland) return std::string("cannot open the Wayland display '") + wayland + "'";
  return "no desktop display";
}

// Wayland finds its socket in XDG_RUNTIME_DIR unless WAYLAND_DISPLAY is a full path; without
// either, SDL's try of it cannot succeed and only leaves libwayland's complaint on standard
// error.
bool WaylandReachable() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && wayland[0] == '/') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info;
  return runtime && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode);
}

// How the window opens.
struct WindowStart {
  bool fullscreen = false;
  int width = kWindowWidth;  // the window's size, and the one fullscreen returns to
  int height = kWindowHeight;
};

// Whether something on the desktop puts windows in fullscreen when they ask: a Wayland
// compositor always does; on X11 it is the window manager's work, and a bare X server (a kiosk
// started with xinit) has none. An EWMH window manager names itself on the root window.
bool DesktopDoesFullscreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  ::Display* display = info.info.x11.display;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                  XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
               type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return named;
}

class WindowHost final : public DisplayHost {
 public:
  explicit WindowHost(const WindowStart& start) : start_(start) {}

  bool OpenScreen() override;
  void ReportFailure(const char* report) override;
  KeyString TakeKey() override;
  TimeOfDay TimeNow() override;
  void CloseScreen() override;

  // The wait after each of the ad's steps, standing in for the VGA's retrace: sleeps to the
  // next refresh of the grid, takes the window's events and presents the screen.
  void PresentAtRetrace();

  // One line on standard error: retraces, late ones, presents, the time they took, and keys.
  void PrintStats() const;

 private:
  void HandleEvents();
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void TypeKey(KeyString key);
  bool IsFullscreen() const;
  void SetFullscreen(bool on);
  void Present();
  // Paints the window pixels left up to right, top up to bottom, in one colour.
  void FillBlock(SDL_Surface& surface, int left, int right, int top, int bottom, uint32_t colour);
  void CloseWindow();

  const WindowStart& start_;
  SDL_Window* window_ = nullptr;
  // Without a window manager, fullscreen is the window moved and sized to cover its display,
  // and back to where it was: SDL's own would take the screen's size for the window's
  // without the window ever getting it, and draw a cut-off picture.
  bool desktopFullscreen_ = true;
  bool coveringDisplay_ = false;
  SDL_Rect windowed_{};
  KeyBuffer keys_;
  bool closeRequested_ = false;

  int64_t startNs_ = 0;
  uint64_t refresh_ = 0;
  uint64_t waits_ = 0;
  uint64_t lateWaits_ = 0;
  uint64_t presents_ = 0;
  uint64_t keysTyped_ = 0;
  uint64_t keysDropped_ = 0;

  // What the window shows now, so that an unchanged screen is not sent again.
  bool shownValid_ = false;
  uint8_t shownPixels_[kScreenPixels] = {};
  uint8_t shownPalette_[kPaletteBytes] = {};
  uint32_t colours_[kPaletteEntries] = {};  // the palette in the window's pixel format
  SDL_Rect changed_[kScreenHeight] = {};    // window rows drawn at this present
  int columnStart_[kScreenWidth + 1] = {};  // ScaledStart of each column in the picture now
};

bool WindowHost::OpenScreen() {
  SDL_SetMainReady();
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
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             start_.width, start_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_) {
    desktopFullscreen_ = DesktopDoesFullscreen(window_);
    if (start_.fullscreen) SetFullscreen(true);
    SDL_ShowWindow(window_);
  }
  if (!window_ || !SDL_GetWindowSurface(window_)) {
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
  if (step.sleep) {
    SleepUntilNs(startNs_ + step.wakeNs);
  } else {
    ++lateWaits_;
  }
  refresh_ = step.refresh;
  ++waits_;
  HandleEvents();
  Present();
}

KeyString WindowHost::TakeKey() {
  // A close request goes ahead of typed keys: a full buffer must not keep the window open.
  if (closeRequested_) return CharKey(kKeyEsc);
  return keys_.Pop();
}

TimeOfDay WindowHost::TimeNow() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  localtime_r(&now.tv_sec, &local);
  TimeOfDay time;
  time.hours = static_cast<uint8_t>(local.tm_hour);
  time.minutes = static_cast<uint8_t>(local.tm_min);
  // A leap second reads as the last second of its minute, as a PC clock never shows 60.
  time.seconds = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  time.hundredths = static_cast<uint8_t>(now.tv_nsec / 10'000'000);
  return time;
}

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

void WindowHost::HandleEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        closeRequested_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
        // Resized, uncovered, restored or anything else: the picture is drawn again whole,
        // which is cheap next to how rarely a window changes.
        shownValid_ = false;
        break;
      case SDL_KEYDOWN:
        HandleKeyDown(event.key);
        break;
      case SDL_TEXTINPUT:
        for (const char* p = event.text.text; *p; ++p) {
          TypeKey(KeyFromTextByte(static_cast<uint8_t>(*p)));
        }
        break;
      default:
        break;
    }
  }
}

void WindowHost::HandleKeyDown(const SDL_KeyboardEvent& key) {
  if (IsFullscreenToggle(key.keysym.sym, key.keysym.mod)) {
    if (!key.repeat) SetFullscreen(!IsFullscreen());
    return;
  }
  // A held key comes again as SDL's repeated presses, at the desktop's rate, as on a PC.
  TypeKey(KeyFromKeyDown(key.keysym.sym, key.keysym.mod));
}

void WindowHost::TypeKey(KeyString key) {
  if (key.length == 0) return;
  ++keysTyped_;
  if (!keys_.Push(key)) ++keysDropped_;
}

bool WindowHost::IsFullscreen() const {
  if (!desktopFullscreen_) return coveringDisplay_;
  return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void WindowHost::SetFullscreen(bool on) {
  shownValid_ = false;
  if (desktopFullscreen_) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  if (on == coveringDisplay_) return;
  SDL_Rect to = windowed_;
  if (on) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index < 0 || SDL_GetDisplayBounds(index, &to) != 0) return;
  }
  SDL_SetWindowBordered(window_, on ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowPosition(window_, to.x, to.y);
  SDL_SetWindowSize(window_, to.w, to.h);
  coveringDisplay_ = on;
}

void WindowHost::Present() {
  if (!window_) return;
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) {
    shownValid_ = false;
    return;
  }
  // After a resize the old surface is gone; asking again gives the new one.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const uint8_t* pixels = ScreenPixels();
  const uint8_t* palette = ScreenPalette();
  bool whole = !shownValid_ || std::memcmp(palette, shownPalette_, kPaletteBytes) != 0;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;

  PictureRect fit = FitPicture(surface->w, surface->h);
  if (!shownValid_) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    for (int x = 0; x <= kScreenWidth; ++x)
      columnStart_[x] = ScaledStart(x, fit.width, kScreenWidth);
  }
  if (whole) {
    for (int i = 0; i < kPaletteEntries; ++i) {
      colours_[i] = SDL_MapRGB(surface->format, vga::Dac6To8(palette[3 * i]),
                               vga::Dac6To8(palette[3 * i + 1]), vga::Dac6To8(palette[3 * i + 2]));
    }
  }

  // Only the pixels that changed are drawn, and only the rows that hold them are sent: a
  // pass's three waits each follow one Part's drawing, a few hundred dots or a band.
  int spans = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* row = pixels + y * kScreenWidth;
    uint8_t* shownRow = shownPixels_ + y * kScreenWidth;
    if (!whole && std::memcmp(row, shownRow, kScreenWidth) == 0) continue;
    int top = fit.y + ScaledStart(y, fit.height, kScreenHeight);
    int bottom = fit.y + ScaledStart(y + 1, fit.height, kScreenHeight);
    int first = kScreenWidth, last = -1;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!whole && x % 8 == 0 && SameEight(row + x, shownRow + x)) {
        x += 7;
        continue;
      }
      if (!whole && row[x] == shownRow[x]) continue;
      shownRow[x] = row[x];
      if (first > x) first = x;
      last = x;
      FillBlock(*surface, fit.x + columnStart_[x], fit.x + columnStart_[x + 1], top, bottom,
                colours_[row[x]]);
    }
    if (top == bottom) continue;
    SDL_Rect span{fit.x + columnStart_[first], top, columnStart_[last + 1] - columnStart_[first],
                  bottom - top};
    SDL_Rect* previous = spans > 0 ? &changed_[spans - 1] : nullptr;
    if (previous && previous->y + previous->h == top) {
      // Neighbouring rows go as one rectangle: fewer, larger requests to the display.
      int left = std::min(previous->x, span.x);
      int right = std::max(previous->x + previous->w, span.x + span.w);
      *previous = SDL_Rect{left, previous->y, right - left, previous->h + span.h};
    } else {
      changed_[spans++] = span;
    }
  }
  std::memcpy(shownPalette_, palette, kPaletteBytes);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  if (!shownValid_) {
    SDL_UpdateWindowSurface(window_);
  } else if (spans > 0) {
    SDL_UpdateWindowSurfaceRects(window_, changed_, spans);
  }
  shownValid_ = true;
  if (spans > 0) ++presents_;
}

void WindowHost::FillBlock(SDL_Surface& surface, int left, int right, int top, int bottom,
                           uint32_t colour) {
  int bytesPerPixel = surface.format->BytesPerPixel;
  uint8_t* line = static_cast<uint8_t*>(surface.pixels) + top * surface.pitch;
  for (int y = top; y < bottom; ++y, line += surface.pitch) {
    if (bytesPerPixel == 4) {
      uint32_t* out = reinterpret_cast<uint32_t*>(line);
      for (int x = left; x < right; ++x) out[x] = colour;
    } else {
      // Shallower desktops keep the colour in the low bytes, in memory order on this machine.
      for (int x = left; x < right; ++x)
        std::memcpy(line + x * bytesPerPixel, &colour, bytesPerPixel);
    }
  }
}

void WindowHost::CloseWindow() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

// All three live for the whole run, as the program's state does on the PC.
WindowStart start;
TunnelAd ad;
WindowHost host(start);

}  // namespace
}  // namespace tunnelad

// SDL's session-bus connection (screen saver and input method) lives in libdbus until the
// process ends, which the leak checker of a sanitizer build would otherwise report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

constexpr const char* kProgram = "tunnelad";
constexpr const char* kUsage =
    "usage: tunnelad [--board FILE] [--fullscreen] [--window WxH]\n"
    "The tunnel ad in a window; Esc ends it. The mouse pointer is hidden over the window\n"
    "and the screen saver held off while it runs.\n"
    "\n"
    "  --board FILE   the board file whose [tunnelad] texts to show instead of the built-in\n"
    "                 board's; a fault in it ends the program before the window opens, with\n"
    "                 its line FILE:LINE:COLUMN: what is wrong, and status 2\n"
    "  --fullscreen   start in desktop fullscreen (Alt+Enter or F11 switch to the window)\n"
    "  --window WxH   the window's size, W and H from 64 to 16384 (default 960x720); with\n"
    "                 --fullscreen, the size Alt+Enter or F11 return to\n"
    "  --help, -h     this text\n"
    "  --version      the program's name and version\n";

int main(int argc, char** argv) {
  using namespace tunnelad;
  std::string boardPath;
  OptionParser parser;
  parser.AddFileName("--board", boardPath);
  parser.AddFlag("--fullscreen", start.fullscreen);
  parser.Add("--window", [](const std::string& value) {
    const std::optional<WxH> size = ParseWxH(value, kWindowSideMin, kWindowSideMax);
    if (!size) return NotAWxH(value, kWindowSideMin, kWindowSideMax);
    start.width = static_cast<int>(size->width);
    start.height = static_cast<int>(size->height);
    return std::string();
  });
  ArgumentProblem problem;
  const OptionParser::Result result = parser.Parse(argc, argv, problem);
  if (result != OptionParser::Result::kRun) return FinishParse(result, kProgram, kUsage, problem);
  const TunnelBoard* board = TunnelBoardFor(boardPath);
  if (board == nullptr) return cli::kExitBadBoard;
  int status = RunBlocking(ad, host, *board, [] { host.PresentAtRetrace(); });
  const char* stats = std::getenv("TUNNELAD_WINDOW_STATS");
  if (stats && *stats && std::strcmp(stats, "0") != 0) host.PrintStats();
  SDL_Quit();
  return status;
}
