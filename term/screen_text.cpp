#include "term/screen_text.h"

#include "term/frame.h"

namespace term {

namespace {

constexpr int kGlyphSize = 8;

// The code whose glyph is exactly rows, or -1; blank rows match nothing.
int GlyphCode(const ScreenText& text, const uint8_t rows[kGlyphSize]) {
  bool blank = true;
  for (int r = 0; r < kGlyphSize; ++r) blank = blank && rows[r] == 0;
  if (blank) return -1;
  for (int code = 0; code < 256; ++code) {
    int r = 0;
    while (r < kGlyphSize && text.font[code][r] == rows[r]) ++r;
    if (r == kGlyphSize) return code;
  }
  return -1;
}

bool Inked(const Frame& frame, int x, int y, uint8_t ink) {
  return frame.pixels[y * kFrameWidth + x] == ink;
}

// The credit glyph whose first column is at x, or -1: ink only on its eight columns.
int CreditCode(const Frame& frame, int x) {
  const ScreenText& text = *frame.text;
  const int creditWidth = kGlyphSize * text.creditStep;
  uint8_t rows[kGlyphSize] = {};
  for (int i = 0; i < creditWidth; ++i)
    for (int r = 0; r < kGlyphSize; ++r) {
      if (!Inked(frame, x + i, text.stripTop + r, text.creditInk)) continue;
      if (i % text.creditStep != 0) return -1;
      rows[r] |= static_cast<uint8_t>(0x80 >> (i / text.creditStep));
    }
  return GlyphCode(text, rows);
}

}  // namespace

int FindScreenText(const Frame& frame, ScreenGlyph* glyphs) {
  if (frame.text == nullptr) return 0;
  const ScreenText& text = *frame.text;
  const int creditWidth = kGlyphSize * text.creditStep;
  int count = 0;
  for (int y = 0; y < kFrameHeight; y += kGlyphSize)
    for (int x = 0; x < kFrameWidth; x += kGlyphSize) {
      uint8_t rows[kGlyphSize] = {};
      for (int r = 0; r < kGlyphSize; ++r)
        for (int i = 0; i < kGlyphSize; ++i)
          if (Inked(frame, x + i, y + r, text.titleInk)) rows[r] |= static_cast<uint8_t>(0x80 >> i);
      const int code = GlyphCode(text, rows);
      if (code >= 0) glyphs[count++] = {static_cast<uint8_t>(code), text.titleInk, x, y};
    }
  // The strip moves two pixels a pass and takes a glyph column a pass, so its glyphs start
  // wherever the feed has got to: take the start that reads the most of them.
  int bestStart = 0, bestFound = 0;
  for (int start = 0; start < creditWidth; ++start) {
    int found = 0;
    for (int x = start; x + creditWidth <= kFrameWidth; x += creditWidth)
      found += CreditCode(frame, x) >= 0;
    if (found > bestFound) bestStart = start, bestFound = found;
  }
  for (int x = bestStart; bestFound > 0 && x + creditWidth <= kFrameWidth; x += creditWidth) {
    const int code = CreditCode(frame, x);
    if (code >= 0)
      glyphs[count++] = {
          static_cast<uint8_t>(code), text.creditInk, x, text.stripTop, creditWidth, kGlyphSize};
  }
  return count;
}

}  // namespace term
