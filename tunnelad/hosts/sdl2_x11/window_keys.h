// How the window's key events become what the PC keyboard buffer holds: a character code, or
// NUL and a scan code for the arrows. Key presses (SDL keycodes with their modifiers) give
// the keys without a printable character; printable characters come from text input, so
// that the keyboard layout and Shift decide them as they do on the desktop. Pure mapping,
// no SDL calls: only SDL's keycode constants are used.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

#include "hostkit/key_buffer.h"
#include "tunnelad/display.h"

namespace tunnelad {

// Alt+Enter and F11 switch between the window and desktop fullscreen; they never reach the ad.
bool IsFullscreenToggle(SDL_Keycode key, uint16_t mod);

// The key a press gives when it has no printable character: Esc, Enter, Backspace and Tab by
// their codes, the arrows of the main block and of the keypad (Num Lock off) as NUL and a
// scan code. Empty for printable keys, which arrive as text, and for every other key.
KeyString KeyFromKeyDown(SDL_Keycode key, uint16_t mod);

// One byte of a text input event as a character key. Only the printable ASCII characters have
// the same code on the PC; bytes of other characters give an empty KeyString.
KeyString KeyFromTextByte(uint8_t byte);

// The keys typed into the window on their way to the ad, through the PC's 15-key buffer with
// two rules of the window's own. Esc, or a request to close the window, ends the ad at the next
// poll, ahead of whatever waits: a full buffer must not keep the ad running. And a held key's
// repeats, which come faster than the ad polls, only enter an empty buffer, so holding + never
// fills it.
//
// A kiosk (Lock) is ended only by its operator: Esc and closing do nothing, the key the
// operator chose (if any) ends it as Esc would, and RequestEnd (a signal, a window gone)
// still ends it.
class TypedKeys {
 public:
  // One key typed; repeat when it is a held key's repeat. False when it was dropped.
  bool Type(KeyString key, bool repeat);
  // Closing the window was asked for: the end, unless locked.
  void RequestClose() { endRequested_ = endRequested_ || !locked_; }
  void RequestEnd() { endRequested_ = true; }
  // From now on only endKey (empty: no key at all) or RequestEnd ends the ad.
  void Lock(KeyString endKey) {
    locked_ = true;
    endKey_ = endKey;
  }
  bool Locked() const { return locked_; }
  // The next key for the ad: Esc once the end was asked for, or the oldest waiting key.
  KeyString Take();
  int Waiting() const { return keys_.Size(); }

 private:
  KeyBuffer keys_;
  bool endRequested_ = false;
  bool locked_ = false;
  KeyString endKey_{};
};

}  // namespace tunnelad
