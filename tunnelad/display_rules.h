// The rules of GraphicsDisplay that do not depend on where the pixels live, shared by every
// implementation (the in-memory one and the DOS one on the VGA): the fixed random sequence,
// the clock in seconds, the rectangle a saved block covers, and how text runs over the grid.
#pragma once

#include <cstdint>

#include "tunnelad/display.h"
#include "tunnelad/host.h"

namespace tunnelad {

namespace display_rules {

constexpr uint32_t kRandomStart = 0x050000;  // the generator's state when a program loads
constexpr int16_t kScrollRows = 24;          // text rows that move up when a line runs off row 24

inline uint32_t NextRandomState(uint32_t state) {
  constexpr uint32_t kMultiplier = 0xFD43FD;
  constexpr uint32_t kIncrement = 0xC39EC3;
  constexpr uint32_t kMask = 0xFFFFFF;  // 24-bit state
  return (state * kMultiplier + kIncrement) & kMask;
}

inline float RandomValue(uint32_t state) {
  constexpr float kScale = 1.0f / 16777216.0f;
  return static_cast<float>(state) * kScale;
}

inline float ClockSeconds(const TimeOfDay& t) {
  double hundredths = ((t.hours * 60.0 + t.minutes) * 60.0 + t.seconds) * 100.0 + t.hundredths;
  return static_cast<float>(hundredths / 100.0);
}

inline bool OnScreen(int16_t x, int16_t y) {
  // As unsigned, a negative coordinate is larger than any on the screen: one test a side.
  return static_cast<uint16_t>(y) < static_cast<uint16_t>(kScreenHeight) &&
         static_cast<uint16_t>(x) < static_cast<uint16_t>(kScreenWidth);
}

struct Corner {
  int16_t left;
  int16_t top;
};

// Gives block the size of the rectangle with both corners included; returns its top left.
inline Corner SizeBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, PixelBlock& block) {
  block.width = static_cast<int16_t>((x2 > x1 ? x2 - x1 : x1 - x2) + 1);
  block.height = static_cast<int16_t>((y2 > y1 ? y2 - y1 : y1 - y2) + 1);
  return {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2};
}

struct TextCursor {
  int16_t row = 1;
  int16_t column = 1;
};

// Starts a new text line; past row 24 scrollUp() moves text rows 2..24 up one row and blanks
// row 24, as the BIOS does.
template <class ScrollUp>
void NewTextLine(TextCursor& cursor, ScrollUp scrollUp) {
  cursor.column = 1;
  if (cursor.row < kScrollRows) {
    ++cursor.row;
    return;
  }
  scrollUp();
  cursor.row = kScrollRows;
}

// PrintText's layout: a text that does not fit the rest of the row starts on a new one, a full
// row wraps, and a new line follows. drawCell(code) draws one character at the cursor.
template <class DrawCell, class ScrollUp>
void LayOutText(TextCursor& cursor, const char* text, int16_t length, DrawCell drawCell,
                ScrollUp scrollUp) {
  if (cursor.column != 1 && length > kTextColumns + 1 - cursor.column)
    NewTextLine(cursor, scrollUp);
  for (int16_t i = 0; i < length; ++i) {
    if (cursor.column > kTextColumns) NewTextLine(cursor, scrollUp);
    drawCell(static_cast<uint8_t>(text[i]));
    ++cursor.column;
  }
  NewTextLine(cursor, scrollUp);
}

}  // namespace display_rules

}  // namespace tunnelad
