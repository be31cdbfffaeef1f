/*
 * Holds no state: each function asks the environment, the file system or the X server afresh. The
 * first three need no window, while DesktopDoesFullscreen borrows the X connection of one that
 * exists.
 */
#include "tunnelad/hosts/window/window_desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace tunnelad {

bool IsInvisibleDriver(const char* name) {
  return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

std::string NoDisplayReason() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // An empty variable counts as unset, and DISPLAY wins when both are set.
  if (x11 && *x11) return std::string("cannot open the display '") + x11 + "'";
  if (wayland && *wayland) return std::string("cannot open the Wayland display '") + wayland + "'";
  return "no desktop display";
}

bool WaylandReachable() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && wayland[0] == '/') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info;
  // Only the directory is checked, not a socket in it, so true does not promise a compositor.
  return runtime && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode);
}

bool DesktopDoesFullscreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the struct.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  ::Display* display = info.info.x11.display;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property also returns Success, with type None and count 0, hence the further tests.
  bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                  XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
               type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return named;
}

}  // namespace tunnelad
