/*
 * Explains a display that will not open, and keeps X11 failures from reaching Xlib's default
 * handlers. Once the handlers are installed, a lost window only sets a flag for the caller to
 * poll, while a lost connection ends the process at once. The X11 steps go through SDL's native
 * window handle and are skipped under other drivers.
 */
#include "tunnelad/hosts/sdl2_x11/window_desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cli/exit_status.h"

namespace tunnelad {

bool IsInvisibleDriver(const char* name) {
  return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

std::string NoDisplayReason() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (x11 && *x11) return std::string("cannot open the display '") + x11 + "'";
  if (wayland && *wayland) return std::string("cannot open the Wayland display '") + wayland + "'";
  return "no desktop display";
}

bool WaylandReachable() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // An absolute path names the socket itself, so no runtime directory is needed; a bare name is
  // looked up under XDG_RUNTIME_DIR.
  if (wayland && wayland[0] == '/') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info;
  return runtime && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// Never cleared: once set, it holds for later windows too.
bool gWindowGone = false;

int OnXError(::Display*, XErrorEvent* error) {
  // Other X errors are dropped, where Xlib's default handler would end the process.
  if (error->error_code == BadWindow || error->error_code == BadDrawable) gWindowGone = true;
  return 0;
}

int OnXConnectionLost(::Display*) {
  const char* display = std::getenv("DISPLAY");
  const std::string line = std::string("tunnelad: the display '") + (display ? display : "") +
                           "' has gone away; the ad ends\n";
  // Xlib ends the process when this returns; nothing of it may run again meanwhile.
  if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
  }
  _exit(cli::kExitDisplayGone);
}

}  // namespace

void WatchX11Failures(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXConnectionLost);
}

bool X11WindowGone() { return gWindowGone; }

void DestroyWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ::Display* display = nullptr;
  // The connection is fetched first, since a destroyed window can no longer be queried.
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    display = info.info.x11.display;
    XSetErrorHandler(OnXError);
  }
  SDL_DestroyWindow(window);
  // X errors arrive late; this round trip brings in those of the destruction while OnXError can
  // take them.
  if (display != nullptr) XSync(display, False);
}

// True only when a size was cut. Each side is cut alone, so the shape may change: 1280 x 960 in
// 1366 x 728 becomes 1280 x 728.
bool FitWithinDisplay(int& width, int& height) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return false;
  if (width <= usable.w && height <= usable.h) return false;
  width = std::min(width, usable.w);
  height = std::min(height, usable.h);
  return true;
}

bool DesktopDoesFullscreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  ::Display* display = info.info.x11.display;
  // With True the atom is only looked up, so None means no client has ever named it on this
  // server.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A window manager following EWMH keeps one window id in this root property.
  bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                  XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
               type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return named;
}

}  // namespace tunnelad
