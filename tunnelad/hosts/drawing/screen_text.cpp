#include "tunnelad/hosts/drawing/screen_text.h"

#include "tunnelad/font.h"
#include "tunnelad/hosts/drawing/cell_picture.h"

namespace tunnelad::drawing {

namespace {

// The palette plan's inks: the title and number are printed in one, the credit line is fed
// into the strip in the other. Nothing else draws in them.
constexpr uint8_t kTitleInk = 210;
constexpr uint8_t kCreditInk = 240;
constexpr int kGlyphSize = 8;
constexpr int kStripTop = 191;  // the credit glyphs' top row
constexpr int kCreditStep = 2;  // pixels between a credit glyph's columns
constexpr int kCreditWidth = kGlyphSize * kCreditStep;

// The code whose glyph is exactly rows, or -1; blank rows match nothing.
int GlyphCode(const uint8_t rows[kGlyphSize]) {
  bool blank = true;
  for (int r = 0; r < kGlyphSize; ++r) blank = blank && rows[r] == 0;
  if (blank) return -1;
  for (int code = 0; code < 256; ++code) {
    int r = 0;
    while (r < kGlyphSize && kFont8x8[code][r] == rows[r]) ++r;
    if (r == kGlyphSize) return code;
  }
  return -1;
}

bool Inked(const Frame& frame, int x, int y, uint8_t ink) {
  return frame.pixels[y * kFrameWidth + x] == ink;
}

// The credit glyph whose first column is at x, or -1: ink only on its eight columns.
int CreditCode(const Frame& frame, int x) {
  uint8_t rows[kGlyphSize] = {};
  for (int i = 0; i < kCreditWidth; ++i)
    for (int r = 0; r < kGlyphSize; ++r) {
      if (!Inked(frame, x + i, kStripTop + r, kCreditInk)) continue;
      if (i % kCreditStep != 0) return -1;
      rows[r] |= static_cast<uint8_t>(0x80 >> (i / kCreditStep));
    }
  return GlyphCode(rows);
}

}  // namespace

int FindScreenText(const Frame& frame, ScreenGlyph* glyphs) {
  int count = 0;
  for (int y = 0; y < kFrameHeight; y += kGlyphSize)
    for (int x = 0; x < kFrameWidth; x += kGlyphSize) {
      uint8_t rows[kGlyphSize] = {};
      for (int r = 0; r < kGlyphSize; ++r)
        for (int i = 0; i < kGlyphSize; ++i)
          if (Inked(frame, x + i, y + r, kTitleInk)) rows[r] |= static_cast<uint8_t>(0x80 >> i);
      const int code = GlyphCode(rows);
      if (code >= 0) glyphs[count++] = {static_cast<uint8_t>(code), kTitleInk, x, y};
    }
  // The strip moves two pixels a pass and takes a glyph column a pass, so its glyphs start
  // wherever the feed has got to: take the start that reads the most of them.
  int bestStart = 0, bestFound = 0;
  for (int start = 0; start < kCreditWidth; ++start) {
    int found = 0;
    for (int x = start; x + kCreditWidth <= kFrameWidth; x += kCreditWidth)
      found += CreditCode(frame, x) >= 0;
    if (found > bestFound) bestStart = start, bestFound = found;
  }
  for (int x = bestStart; bestFound > 0 && x + kCreditWidth <= kFrameWidth; x += kCreditWidth) {
    const int code = CreditCode(frame, x);
    if (code >= 0)
      glyphs[count++] = {
          static_cast<uint8_t>(code), kCreditInk, x, kStripTop, kCreditWidth, kGlyphSize};
  }
  return count;
}

}  // namespace tunnelad::drawing
