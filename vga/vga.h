// What the ads take from the VGA, in one place for every host: the refresh of its modes, the
// text mode's attribute byte and 16 colours, and how a DAC entry's 6 bits widen to 8. The web
// build hands these numbers to page.js (vga.js, made from this file), so keep each a single
// `constexpr` of a plain number.
#pragma once

#include <stdint.h>

namespace vga {

// The vertical refresh of 320 x 200 x 256 and of 80 x 25 text: 70.086 Hz, kept as refreshes a
// kilosecond so that pacing and frame rates stay exact in integers.
constexpr uint32_t kRefreshesPerKilosecond = 70086;
// A blinking character shows for 16 refreshes, then hides for 16.
constexpr int kBlinkRefreshes = 16;

// The text attribute byte: bits 0-3 foreground (bit 3 the bright half), 4-6 background,
// 7 blink.
constexpr uint8_t kForegroundMask = 0x0F;
constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kBackgroundMask = 0x70;
constexpr uint8_t kBlinkBit = 0x80;

// The 16 text colours as the VGA's default palette shows them, 8 bits a component.
constexpr int kTextColourCount = 16;
constexpr uint8_t kTextColours[kTextColourCount][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// A DAC component (0..63) as 8 bits, the top bits repeated below so that 63 becomes 255.
constexpr uint8_t Dac6To8(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

}  // namespace vga
