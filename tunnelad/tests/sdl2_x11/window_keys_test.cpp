#include "tunnelad/hosts/sdl2_x11/window_keys.h"

#include <gtest/gtest.h>

namespace tunnelad {

namespace {

const KeyString kNone{};

struct KeyCase {
  const char* name;
  SDL_Keycode key;
  uint16_t mod;
  KeyString expected;
};

TEST(KeyFromKeyDown, GivesWhatThePcKeyboardBufferHolds) {
  const KeyCase cases[] = {
      {"Esc", SDLK_ESCAPE, KMOD_NONE, CharKey(kKeyEsc)},
      {"Esc with Shift", SDLK_ESCAPE, KMOD_LSHIFT, CharKey(kKeyEsc)},
      {"Up", SDLK_UP, KMOD_NONE, ScanKey(kScanUp)},
      {"Down", SDLK_DOWN, KMOD_NONE, ScanKey(kScanDown)},
      {"Left", SDLK_LEFT, KMOD_NONE, ScanKey(kScanLeft)},
      {"Right", SDLK_RIGHT, KMOD_NONE, ScanKey(kScanRight)},
      {"Up with Num Lock on", SDLK_UP, KMOD_NUM, ScanKey(kScanUp)},
      {"Shift+Down", SDLK_DOWN, KMOD_RSHIFT, ScanKey(kScanDown)},
      {"keypad 8, Num Lock off", SDLK_KP_8, KMOD_NONE, ScanKey(kScanUp)},
      {"keypad 2, Num Lock off", SDLK_KP_2, KMOD_NONE, ScanKey(kScanDown)},
      {"keypad 4, Num Lock off", SDLK_KP_4, KMOD_NONE, ScanKey(kScanLeft)},
      {"keypad 6, Num Lock off", SDLK_KP_6, KMOD_NONE, ScanKey(kScanRight)},
      {"keypad 8, Num Lock on: a digit, by text", SDLK_KP_8, KMOD_NUM, kNone},
      {"Enter", SDLK_RETURN, KMOD_NONE, CharKey(13)},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, CharKey(13)},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, CharKey(8)},
      {"Tab", SDLK_TAB, KMOD_NONE, CharKey(9)},
      // Printable keys come as text, so they must not come twice.
      {"plus", SDLK_PLUS, KMOD_LSHIFT, kNone},
      {"equals", SDLK_EQUALS, KMOD_NONE, kNone},
      {"minus", SDLK_MINUS, KMOD_NONE, kNone},
      {"keypad plus", SDLK_KP_PLUS, KMOD_NONE, kNone},
      {"keypad minus", SDLK_KP_MINUS, KMOD_NONE, kNone},
      {"letter", SDLK_a, KMOD_NONE, kNone},
      // The PC gives these other codes, which the ad does not know.
      {"Ctrl+Up", SDLK_UP, KMOD_LCTRL, kNone},
      {"Alt+Left", SDLK_LEFT, KMOD_LALT, kNone},
      {"keys without a code", SDLK_F1, KMOD_NONE, kNone},
      {"Home", SDLK_HOME, KMOD_NONE, kNone},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, kNone},
      // The fullscreen switch belongs to the window.
      {"F11", SDLK_F11, KMOD_NONE, kNone},
      {"Alt+Enter", SDLK_RETURN, KMOD_LALT, kNone},
      {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, kNone},
  };
  for (const KeyCase& c : cases) {
    KeyString got = KeyFromKeyDown(c.key, c.mod);
    EXPECT_EQ(got, c.expected) << c.name << ": length " << int(got.length) << ", bytes "
                               << int(got.bytes[0]) << " " << int(got.bytes[1]);
  }
}

TEST(IsFullscreenToggle, AltEnterAndF11Only) {
  const struct {
    SDL_Keycode key;
    uint16_t mod;
    bool toggles;
  } cases[] = {
      {SDLK_F11, KMOD_NONE, true},      {SDLK_F11, KMOD_LSHIFT, true},
      {SDLK_RETURN, KMOD_LALT, true},   {SDLK_RETURN, KMOD_RALT, true},
      {SDLK_KP_ENTER, KMOD_LALT, true}, {SDLK_RETURN, KMOD_NONE, false},
      {SDLK_RETURN, KMOD_LCTRL, false}, {SDLK_F10, KMOD_NONE, false},
      {SDLK_ESCAPE, KMOD_LALT, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsFullscreenToggle(c.key, c.mod), c.toggles) << c.key;
}

TEST(KeyFromTextByte, PrintableAsciiByItsCodeOthersDropped) {
  for (int byte = 0; byte < 256; ++byte) {
    bool printable = byte >= 32 && byte <= 126;
    KeyString expected = printable ? CharKey(static_cast<uint8_t>(byte)) : kNone;
    EXPECT_EQ(KeyFromTextByte(static_cast<uint8_t>(byte)), expected) << byte;
  }
  // The keys of the key table, as text input brings them.
  EXPECT_EQ(KeyFromTextByte('+'), CharKey('+'));
  EXPECT_EQ(KeyFromTextByte('='), CharKey('='));
  EXPECT_EQ(KeyFromTextByte('-'), CharKey('-'));
}

// Fifteen keys waiting, then Esc: the next poll takes Esc, and so does every later one. A close
// request does the same.
TEST(TypedKeys, EscEndsTheAdHoweverManyKeysWait) {
  for (const bool byClose : {false, true}) {
    TypedKeys keys;
    for (int i = 0; i < KeyBuffer::kCapacity; ++i) EXPECT_TRUE(keys.Type(CharKey('+'), false));
    EXPECT_FALSE(keys.Type(CharKey('-'), false)) << "the buffer holds 15 keys, as the PC's";
    if (byClose) {
      keys.RequestEnd();
    } else {
      EXPECT_TRUE(keys.Type(CharKey(kKeyEsc), false));
    }
    EXPECT_EQ(keys.Take(), CharKey(kKeyEsc));
    EXPECT_EQ(keys.Take(), CharKey(kKeyEsc));
  }
}

// A held key's repeats wait only in an empty buffer; a key pressed anew still queues behind it.
TEST(TypedKeys, AHeldKeyDoesNotFillTheBuffer) {
  TypedKeys keys;
  EXPECT_TRUE(keys.Type(CharKey('+'), false));
  for (int i = 0; i < 40; ++i) keys.Type(CharKey('+'), true);
  EXPECT_EQ(keys.Waiting(), 1);
  EXPECT_TRUE(keys.Type(ScanKey(kScanUp), false));
  EXPECT_EQ(keys.Take(), CharKey('+'));
  EXPECT_EQ(keys.Take(), ScanKey(kScanUp));
  EXPECT_TRUE(keys.Type(CharKey('+'), true)) << "a repeat enters an empty buffer";
  EXPECT_EQ(keys.Take(), CharKey('+'));
  EXPECT_EQ(keys.Take(), KeyString{});
  // With the buffer taken as fast as a held key repeats, Esc still comes through at once.
  EXPECT_TRUE(keys.Type(CharKey(kKeyEsc), true));
  EXPECT_EQ(keys.Take(), CharKey(kKeyEsc));
}

}  // namespace

}  // namespace tunnelad
