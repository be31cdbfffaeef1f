// The desktop window's host of the tunnel ad, through SDL2 on X11.
//
// Does: the window at 4:3 with sharp pixels and black bars (window_present.h), its pixels
// straight on the X connection (window_x11_present.h); fullscreen with or without a window
// manager, Alt+Enter and F11, the pointer hidden and the screen saver held off there
// (window_desktop.h); the keys as a PC's keyboard buffer (window_keys.h); the time of day from
// the system clock; the wait after each of the ad's steps on a 70.086 Hz grid
// (hostkit/refresh_pacing.h). When no window can be opened, the failure report goes to
// standard error, and a person at a terminal answers it with a key.
//
// Does not: draw (the ad's screen comes from ScreenPixels), hold any animation state, take
// keys the ad does not know, or pick frames to skip: every step is presented.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "hostkit/picture_fit.h"
#include "hostkit/window_size.h"
#include "tunnelad/host.h"
#include "tunnelad/hosts/sdl2_x11/window_keys.h"
#include "tunnelad/hosts/sdl2_x11/window_present.h"
#include "tunnelad/hosts/sdl2_x11/window_x11_present.h"

namespace tunnelad {

// How the window opens.
// How the window opens: its size (hostkit/window_size.h), and whether it is a kiosk.
struct WindowStart : hostkit::WindowSize {
  // A kiosk: fullscreen that Esc, closing and Alt+Enter or F11 leave alone. SIGTERM, SIGINT or
  // SIGHUP end it as Esc would, and so does kioskKey when the board file names one.
  bool kiosk = false;
  KeyString kioskKey{};
};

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
  // Sleeps to deadlineNs on the monotonic clock; true when the display has sent something
  // meanwhile.
  bool WaitForRetrace(int64_t deadlineNs);
  // Whether the display sends something within waitNs (on X11; elsewhere always true).
  bool DisplaySent(int64_t waitNs);
  // Whether events wait in Xlib's or SDL's queue (elsewhere than on X11, always true).
  bool EventsWaiting();
  void HandleEvents();
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void TypeKey(KeyString key, bool repeat);
  bool IsFullscreen() const;
  void SetFullscreen(bool on);
  void Present();
  void CloseWindow();

  const WindowStart& start_;
  SDL_Window* window_ = nullptr;
  // Without a window manager, fullscreen is the window moved and sized to cover its display,
  // and back to where it was: SDL's own would take the screen's size for the window's
  // without the window ever getting it, and draw a cut-off picture.
  bool desktopFullscreen_ = true;
  bool coveringDisplay_ = false;
  SDL_Rect windowed_{};
  TypedKeys keys_;
  // Whether the last key press was a held key's repeat: its text input, which follows the
  // press, is a repeat too.
  bool pressRepeated_ = false;
  bool windowGone_ = false;  // as the presenting connection's errors tell
  bool windowGoneSaid_ = false;

  int64_t startNs_ = 0;
  uint64_t refresh_ = 0;
  uint64_t waits_ = 0;
  uint64_t lateWaits_ = 0;
  uint64_t presents_ = 0;
  uint64_t keysTyped_ = 0;
  uint64_t keysDropped_ = 0;

  // What the window shows now, so that an unchanged screen is not sent again.
  WindowPicture picture_;
  // On X11, the requests that send the picture; elsewhere SDL's surface.
  X11Presenter x11_;
};

}  // namespace tunnelad
