// The rules of TextConsole that do not depend on where the cells live, shared by every
// implementation (the in-memory one and the DOS one on the text video buffer): the character
// rules, the foreground's effect on the attribute, the noted delay and the break check.
#pragma once

#include <cstdint>

#include "bannerad/console.h"
#include "bannerad/host.h"

namespace console_rules {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kBytesPerCell = 2;  // character code, attribute

inline uint8_t Clamp(uint8_t value, uint8_t most) {
  return value < 1 ? uint8_t{1} : (value > most ? most : value);
}

// The attribute after SetForeground(colour): the background stays, colours above 15 blink.
inline uint8_t WithForeground(uint8_t attribute, uint8_t colour) {
  const uint8_t f = colour <= vga::kForegroundMask
                        ? colour
                        : static_cast<uint8_t>((colour & vga::kForegroundMask) | vga::kBlinkBit);
  return static_cast<uint8_t>((attribute & vga::kBackgroundMask) | f);
}

// Delays noted since the last frame, summed up to 65535 ms.
inline uint16_t AddDelay(uint16_t noted, uint16_t n) {
  return n > 0xFFFF - noted ? uint16_t{0xFFFF} : static_cast<uint16_t>(noted + n);
}

// CR and LF move the cursor, every other code is a glyph, and a glyph in the last column wraps
// at once. store(code) puts the glyph in the cell under the cursor; lineFeed() moves the cursor
// down a row or scrolls.
template <class Store, class LineFeed>
void PutChar(uint8_t code, uint8_t& column, uint8_t width, Store store, LineFeed lineFeed) {
  if (code == '\r') {
    column = 1;
  } else if (code == '\n') {
    lineFeed();
  } else {
    store(code);
    if (column == width) {
      column = 1;
      lineFeed();
    } else {
      ++column;
    }
  }
}

// The break check's first half: false when no break is pending; otherwise the keys are
// dropped and the break sign written with put(code), and the caller ends the program.
template <class Put>
bool TakeBreak(ConsoleHost& host, Put put) {
  if (!host.TakeBreak()) return false;
  host.DiscardKeys();
  for (const char* p = "^C\r\n"; *p != '\0'; ++p) put(static_cast<uint8_t>(*p));
  return true;
}

}  // namespace console_rules
