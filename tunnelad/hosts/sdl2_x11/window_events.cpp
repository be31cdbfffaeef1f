// The window's events (window_host.h): closing, the picture to draw again whole, the keys
// typed into the PC's keyboard buffer, and the switch between the window and fullscreen.
#include "tunnelad/hosts/sdl2_x11/window_host.h"
#include "tunnelad/hosts/sdl2_x11/window_keys.h"

namespace tunnelad {

void WindowHost::HandleEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        keys_.RequestClose();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) keys_.RequestClose();
        // Resized, uncovered, restored or anything else: the picture is drawn again whole,
        // which is cheap next to how rarely a window changes.
        picture_.Forget();
        break;
      case SDL_KEYDOWN:
        HandleKeyDown(event.key);
        break;
      case SDL_TEXTINPUT:
        for (const char* p = event.text.text; *p; ++p) {
          TypeKey(KeyFromTextByte(static_cast<uint8_t>(*p)), pressRepeated_);
        }
        break;
      default:
        break;
    }
  }
}

void WindowHost::HandleKeyDown(const SDL_KeyboardEvent& key) {
  if (IsFullscreenToggle(key.keysym.sym, key.keysym.mod)) {
    if (!key.repeat && !start_.kiosk) SetFullscreen(!IsFullscreen());
    return;
  }
  // A held key comes again as SDL's repeated presses, at the desktop's rate.
  pressRepeated_ = key.repeat != 0;
  TypeKey(KeyFromKeyDown(key.keysym.sym, key.keysym.mod), pressRepeated_);
}

void WindowHost::TypeKey(KeyString key, bool repeat) {
  if (key.length == 0) return;
  ++keysTyped_;
  if (!keys_.Type(key, repeat)) ++keysDropped_;
}

bool WindowHost::IsFullscreen() const {
  if (!desktopFullscreen_) return coveringDisplay_;
  return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void WindowHost::SetFullscreen(bool on) {
  picture_.Forget();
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

}  // namespace tunnelad
