// What the desktop offers the window, as far as SDL does not tell: whether a display can be
// reached at all and why not, which of SDL's drivers show nothing, and whether something on
// the desktop puts a window in fullscreen when it asks (X11's window manager, probed through
// Xlib).
#pragma once

#include <SDL_video.h>

#include <string>

namespace tunnelad {

// SDL's drivers that draw into memory nobody sees.
bool IsInvisibleDriver(const char* name);

// Why no desktop window could be had, as the environment tells it: a display that is named
// but cannot be opened is said by its name.
std::string NoDisplayReason();

// Wayland finds its socket in XDG_RUNTIME_DIR unless WAYLAND_DISPLAY is a full path; without
// either, SDL's try of it cannot succeed and only leaves libwayland's complaint on standard
// error.
bool WaylandReachable();

// Whether something on the desktop puts windows in fullscreen when they ask: a Wayland
// compositor always does; on X11 it is the window manager's work, and a bare X server (a kiosk
// started with xinit) has none. An EWMH window manager names itself on the root window.
bool DesktopDoesFullscreen(SDL_Window* window);

}  // namespace tunnelad
