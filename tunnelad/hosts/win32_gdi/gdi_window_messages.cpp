// The window's messages: the window procedure that hands them to their host, and the keys,
// characters, paints, resizes and closes it answers, with the keys put in the PC's keyboard
// buffer as the Linux window maps them.
#include "hostkit/key_string.h"
#include "tunnelad/hosts/win32_gdi/gdi_window_host.h"

namespace tunnelad {

namespace {

constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyEnter = 13;

bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The PC key a key-down gives the ad, or an empty one: Esc, Enter, Backspace, Tab and the
// arrows (the keypad's too, which Windows sends as arrows with Num Lock off). Printable keys
// come as characters (WM_CHAR). With Ctrl or Alt the PC gives codes the ad does not know.
KeyString KeyFromVirtualKey(WPARAM key) {
  if (key == VK_ESCAPE) return CharKey(kKeyEsc);
  if (Held(VK_CONTROL) || Held(VK_MENU)) return KeyString{};
  switch (key) {
    case VK_RETURN:
      return CharKey(kKeyEnter);
    case VK_BACK:
      return CharKey(kKeyBackspace);
    case VK_TAB:
      return CharKey(kKeyTab);
    case VK_UP:
      return ScanKey(kScanUp);
    case VK_DOWN:
      return ScanKey(kScanDown);
    case VK_LEFT:
      return ScanKey(kScanLeft);
    case VK_RIGHT:
      return ScanKey(kScanRight);
    default:
      return KeyString{};
  }
}

}  // namespace

void GdiWindowHost::TakeMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

LRESULT CALLBACK GdiWindowHost::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* host = reinterpret_cast<GdiWindowHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!host || host->window_ != window) return DefWindowProcW(window, message, w, l);
  return host->Handle(message, w, l);
}

LRESULT GdiWindowHost::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_CLOSE:  // as Esc: the ad ends, and CloseScreen takes the window away
      endRequested_ = true;
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      KeyDown(w, l);
      return 0;
    case WM_CHAR:
      // Printable characters; Esc, Enter, Backspace and Tab come from their key-downs.
      if (w >= 32 && w <= 126) Type(CharKey(static_cast<uint8_t>(w)), (l & (1 << 30)) != 0);
      return 0;
    case WM_SYSCHAR:  // Alt with a key: no menu to open, and no beep
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(l) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_ERASEBKGND:  // the picture covers the client area, bars and all
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      PutOnWindow(dc);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_SIZE:
      if (w != SIZE_MINIMIZED) Present();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

void GdiWindowHost::KeyDown(WPARAM key, LPARAM flags) {
  const bool repeat = (flags & (1 << 30)) != 0;
  const bool alt = (flags & (1 << 29)) != 0;
  // The window's own keys; the ad never sees them.
  if (key == VK_F11 || (key == VK_RETURN && alt)) {
    if (!repeat) SetFullscreen(!fullscreen_);
    return;
  }
  if (key == VK_F4 && alt) {  // the system's close, which WM_SYSKEYDOWN otherwise gives
    endRequested_ = true;
    return;
  }
  Type(KeyFromVirtualKey(key), repeat);
}

void GdiWindowHost::Type(KeyString key, bool repeat) {
  if (key == KeyString{}) return;
  if (key == CharKey(kKeyEsc)) {
    endRequested_ = true;
    return;
  }
  // A held key repeats only into an empty buffer, as on Linux: the ad never lags behind it.
  if (repeat && keys_.Size() > 0) return;
  keys_.Push(key);
}

}  // namespace tunnelad
