#include "tunnelad/hosts/sdl2_x11/window_keys.h"

namespace tunnelad {

namespace {

constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyEnter = 13;

bool IsEnter(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }

// The arrow a key stands for, as its PC scan code, or 0. The keypad's digits are arrows only
// with Num Lock off; with it on they type digits, which arrive as text.
uint8_t ArrowScan(SDL_Keycode key, uint16_t mod) {
  switch (key) {
    case SDLK_UP:
      return kScanUp;
    case SDLK_DOWN:
      return kScanDown;
    case SDLK_LEFT:
      return kScanLeft;
    case SDLK_RIGHT:
      return kScanRight;
    default:
      break;
  }
  if (mod & KMOD_NUM) return 0;
  switch (key) {
    case SDLK_KP_8:
      return kScanUp;
    case SDLK_KP_2:
      return kScanDown;
    case SDLK_KP_4:
      return kScanLeft;
    case SDLK_KP_6:
      return kScanRight;
    default:
      return 0;
  }
}

}  // namespace

bool IsFullscreenToggle(SDL_Keycode key, uint16_t mod) {
  return key == SDLK_F11 || (IsEnter(key) && (mod & KMOD_ALT));
}

KeyString KeyFromKeyDown(SDL_Keycode key, uint16_t mod) {
  if (IsFullscreenToggle(key, mod)) return KeyString{};
  if (key == SDLK_ESCAPE) return CharKey(kKeyEsc);
  // With Ctrl or Alt the PC gives other codes for these keys, none of which the ad knows.
  if (mod & (KMOD_CTRL | KMOD_ALT)) return KeyString{};
  if (IsEnter(key)) return CharKey(kKeyEnter);
  if (key == SDLK_BACKSPACE) return CharKey(kKeyBackspace);
  if (key == SDLK_TAB) return CharKey(kKeyTab);
  if (uint8_t scan = ArrowScan(key, mod)) return ScanKey(scan);
  return KeyString{};
}

KeyString KeyFromTextByte(uint8_t byte) {
  if (byte < 32 || byte > 126) return KeyString{};
  return CharKey(byte);
}

bool TypedKeys::Type(KeyString key, bool repeat) {
  if (locked_ && endKey_.length > 0 && key == endKey_) {
    endRequested_ = true;
    return true;
  }
  // Esc ends the ad at the next poll; a kiosk's never reaches it.
  if (key == CharKey(kKeyEsc)) {
    endRequested_ = endRequested_ || !locked_;
    return true;
  }
  if (repeat && keys_.Size() > 0) return false;
  return keys_.Push(key);
}

KeyString TypedKeys::Take() {
  if (endRequested_) return CharKey(kKeyEsc);
  return keys_.Pop();
}

}  // namespace tunnelad
