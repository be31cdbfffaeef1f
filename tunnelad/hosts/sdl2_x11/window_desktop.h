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

// On X11, Xlib's own handling of a failure ends or clutters the program in Xlib's words; from
// here on the window's host gives its own. A request on a window another client has destroyed
// is noted (X11WindowGone) and the run ends as if the window were closed; a display connection
// that breaks (the X server gone) ends the program at once with one line and status 1.
void WatchX11Failures(SDL_Window* window);
bool X11WindowGone();
// Destroys the window; on X11 the errors that brings when another client destroyed it first
// are taken in here, before SDL puts Xlib's own handler back at SDL_Quit.
void DestroyWindow(SDL_Window* window);

// A window size larger than the display's usable area, brought within it; true when it was.
bool FitWithinDisplay(int& width, int& height);

}  // namespace tunnelad
