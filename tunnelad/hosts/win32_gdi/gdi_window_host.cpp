// The window's life: opening it (its class, its size on the desktop, the timer and the screen
// saver held off), each pass's wait and its picture letterboxed onto the window, fullscreen,
// and closing it.
#include "tunnelad/hosts/win32_gdi/gdi_window_host.h"

#include <mmsystem.h>

#include <cstdio>
#include <cstring>

#include "hostkit/key_string.h"
#include "hostkit/time_of_day.h"

namespace tunnelad {

namespace {

constexpr wchar_t kClassName[] = L"tunnelad";
constexpr wchar_t kWindowTitle[] = L"tunnelad";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFullscreenStyle = WS_POPUP;
// Windows 10 1803 and later; older systems refuse the flag and get a timer of the system's
// tick, which timeBeginPeriod(1) makes a millisecond.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// The window's outer size for a client area of width x height.
SIZE OuterSize(int width, int height) {
  RECT rect{0, 0, width, height};
  AdjustWindowRectEx(&rect, kWindowStyle, FALSE, 0);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

bool GdiWindowHost::OpenScreen() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(WNDCLASSEXW);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
  windowClass.hCursor = nullptr;  // WM_SETCURSOR picks it: none over the picture
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass)) {
    std::fprintf(stderr, "tunnelad: no window: RegisterClassEx failed (error %lu)\n",
                 GetLastError());
    return false;
  }
  // A window larger than the desktop's work area would cost its pixels for nothing seen.
  int width = start_.width, height = start_.height;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const SIZE frame = OuterSize(0, 0);
  const int roomW = work.right - work.left - frame.cx, roomH = work.bottom - work.top - frame.cy;
  if (roomW >= kWindowSideMin && roomH >= kWindowSideMin && (width > roomW || height > roomH)) {
    width = width > roomW ? roomW : width, height = height > roomH ? roomH : height;
    std::fprintf(stderr,
                 "tunnelad: --window %dx%d is larger than the desktop; the window is %dx%d\n",
                 start_.width, start_.height, width, height);
  }
  const SIZE outer = OuterSize(width, height);
  window_ = CreateWindowExW(0, kClassName, kWindowTitle, kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            outer.cx, outer.cy, nullptr, nullptr, instance, this);
  if (!window_) {
    std::fprintf(stderr, "tunnelad: no window: CreateWindowEx failed (error %lu)\n",
                 GetLastError());
    UnregisterClassW(kClassName, instance);
    return false;
  }
  timeBeginPeriod(1);
  periodSet_ = true;
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                  TIMER_ALL_ACCESS);
  if (!timer_) timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  // Made to run unwatched: neither the screen saver nor the display's sleep while it runs.
  SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
  if (start_.fullscreen) SetFullscreen(true);
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  startNs_ = hostkit::MonotonicNs();
  return true;
}

void GdiWindowHost::ReportFailure(const char* report) {
  std::fputs(report, stderr);
  const size_t length = std::strlen(report);
  if (length == 0 || report[length - 1] != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
}

KeyString GdiWindowHost::TakeKey() { return endRequested_ ? CharKey(kKeyEsc) : keys_.Pop(); }

TimeOfDay GdiWindowHost::TimeNow() {
  return start_.passLimit != 0 ? virtualClock_.TimeNow() : SystemTimeOfDay();
}

void GdiWindowHost::CloseScreen() {
  SetThreadExecutionState(ES_CONTINUOUS);
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
  if (timer_) CloseHandle(timer_);
  timer_ = nullptr;
  if (periodSet_) timeEndPeriod(1);
  periodSet_ = false;
}

void GdiWindowHost::PresentAtRetrace(const TunnelAd& ad) {
  const hostkit::RetraceStep step =
      hostkit::NextRetrace(refresh_, hostkit::MonotonicNs() - startNs_);
  if (step.sleep) SleepUntil(startNs_ + step.wakeNs);
  refresh_ = step.refresh;
  TakeMessages();
  Present();
  virtualClock_.Tick();
  if (ad.nextStep == PassStep::kTunnel) ++passes_;
  // The tests' hook: the picture of the last pass stays until the run is ended.
  while (start_.passLimit != 0 && passes_ >= start_.passLimit && !endRequested_) {
    WaitMessage();
    TakeMessages();
  }
}

void GdiWindowHost::SleepUntil(int64_t deadlineNs) {
  for (;;) {
    const int64_t leftNs = deadlineNs - hostkit::MonotonicNs();
    if (leftNs <= 0 || endRequested_) return;
    if (!timer_) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(leftNs / 1'000'000),
                                QS_ALLINPUT);
    } else {
      LARGE_INTEGER due;
      due.QuadPart = -((leftNs + 99) / 100);  // relative, in 100 ns units
      if (!SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
        CloseHandle(timer_);
        timer_ = nullptr;
        continue;
      }
      // Messages that arrive meanwhile are handled at once (a paint, a move, a close); the
      // timer's deadline stays where it is.
      while (MsgWaitForMultipleObjects(1, &timer_, FALSE, INFINITE, QS_ALLINPUT) ==
             WAIT_OBJECT_0 + 1) {
        TakeMessages();
        if (endRequested_) return;
      }
    }
  }
}

void GdiWindowHost::SetFullscreen(bool on) {
  if (on == fullscreen_ || !window_) return;
  fullscreen_ = on;
  if (on) {
    placement_.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(window_, &placement_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(MONITORINFO);
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& r = monitor.rcMonitor;
    SetWindowLongPtrW(window_, GWL_STYLE,
                      kFullscreenStyle | (GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE));
    SetWindowPos(window_, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  } else {
    SetWindowLongPtrW(window_, GWL_STYLE,
                      kWindowStyle | (GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE));
    SetWindowPlacement(window_, &placement_);
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
  }
}

void GdiWindowHost::Present() {
  if (!window_ || IsIconic(window_)) return;
  RECT client{};
  GetClientRect(window_, &client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  if (width != width_ || height != height_) {
    width_ = width, height_ = height;
    pixels_.assign(size_t(width) * size_t(height) * 4, 0);
    box_.Forget();
  }
  // Blue, green, red and an unused byte: the layout of a 32-bit DIB, and the kit's default.
  const hostkit::PixelMemory memory{pixels_.data(), width * 4, width, height, {}};
  box_.Paint(hostkit::WidenFrame(ScreenPixels(), kScreenWidth, kScreenHeight, ScreenPalette()),
             memory);
  HDC dc = GetDC(window_);
  PutOnWindow(dc);
  ReleaseDC(window_, dc);
}

void GdiWindowHost::PutOnWindow(HDC dc) {
  if (pixels_.empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // top-down, as the letterbox writes rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, width_, height_, 0, 0, 0, height_, pixels_.data(), &info,
                    DIB_RGB_COLORS);
}

}  // namespace tunnelad
