// The tunnel ad in a Windows desktop window, drawn with GDI: what tunnelad.exe runs when it is
// given no drop file and no --terminal.
//
// Does: a window titled tunnelad, 960 x 720 client pixels to start with (or --window WxH), the
// 4:3 picture with black bars and sharp pixels letterboxed by the host kit (every window row
// one picture row, as the Linux window and the framebuffer pick them) and put on the window
// with SetDIBitsToDevice, which copies and never scales; fullscreen as a borderless window
// over its monitor (--fullscreen, Alt+Enter, F11); the pointer hidden over the picture and the
// screen saver and display sleep held off while it runs (SetThreadExecutionState); the keys
// the Linux window maps, into the PC's keyboard buffer; the wait after each of the ad's steps
// on the 70.086 Hz grid of hostkit/refresh_pacing.h, slept on a high-resolution waitable timer
// while the window's messages are handled. Esc or closing the window ends the run.
//
// Does not: draw (the screen comes from ScreenPixels), hold animation state, stretch with GDI
// (StretchDIBits rounds rows its own way, and differently under Wine), or wait for the
// monitor's own refresh. TUNNELAD_WINDOW_PASSES=N is the tests' hook: the ad runs N passes on
// the capture tool's virtual clock (noon, 1/70 s a retrace) and the window then holds that
// picture until Esc or a close.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "hostkit/key_buffer.h"
#include "hostkit/letterbox.h"
#include "hostkit/refresh_pacing.h"
#include "hostkit/window_size.h"
#include "tunnelad/host.h"
#include "tunnelad/hosts/headless/headless_host.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {

// How the window opens: its size (hostkit/window_size.h), and the tests' hook.
struct WindowStart : hostkit::WindowSize {
  unsigned long passLimit = 0;  // the tests' hook: hold the picture after this many passes
};

class GdiWindowHost final : public DisplayHost {
 public:
  explicit GdiWindowHost(const WindowStart& start) : start_(start) {}

  bool OpenScreen() override;
  void ReportFailure(const char* report) override;
  KeyString TakeKey() override;
  TimeOfDay TimeNow() override;
  void CloseScreen() override;

  // Stands in for the retrace after each of the ad's steps: sleeps to the next refresh of the
  // grid, handling the window's messages meanwhile, then shows the screen as it stands.
  void PresentAtRetrace(const TunnelAd& ad);

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void KeyDown(WPARAM key, LPARAM flags);
  void Type(KeyString key, bool repeat);
  // Waits until the timer fires or the run is to end, handling messages as they come.
  void SleepUntil(int64_t deadlineNs);
  void TakeMessages();
  void SetFullscreen(bool on);
  void Present();
  void PutOnWindow(HDC dc);

  const WindowStart& start_;
  HWND window_ = nullptr;
  HANDLE timer_ = nullptr;
  bool periodSet_ = false;
  bool fullscreen_ = false;
  WINDOWPLACEMENT placement_{};  // the window's, to return to
  bool endRequested_ = false;
  hostkit::KeyBuffer keys_;
  hostkit::Letterbox box_;
  std::vector<uint8_t> pixels_;  // the client area, top-down, 32 bits a pixel
  int width_ = 0, height_ = 0;
  int64_t startNs_ = 0;  // refresh 0 of the grid, on hostkit::MonotonicNs
  uint64_t refresh_ = 0;
  unsigned long passes_ = 0;
  HeadlessHost virtualClock_;  // the tests' hook's clock
};

}  // namespace tunnelad
