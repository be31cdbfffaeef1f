#include "tunnelad/scroller.h"

namespace tunnelad {

namespace {

constexpr uint8_t kScratchInk = 255;  // invisible: the strip's background and the scratch ink
constexpr uint8_t kCreditInk = 240;
constexpr int16_t kStripTop = 191;
constexpr int16_t kStripBottom = 199;
constexpr int16_t kShiftPixels = 2;  // the strip moves this far left a frame
constexpr int16_t kFeedX = 317;      // where the newest glyph column goes in
constexpr uint8_t kGlyphColumns = 8;

}  // namespace

void BuildScrollText(Scroller& scroller, const TunnelBoard& board) {
  scroller.scrollText = board.scrollText;
  scroller.scrollPos = 1;
}

void ReprintScrollCell(const Scroller& scroller) {
  PlaceCursor(1, 1);
  // Past the end the piece is empty: nothing is drawn and the cell keeps what it held.
  bool inText = scroller.scrollPos >= 1 && scroller.scrollPos <= scroller.scrollText.length;
  PrintText(scroller.scrollText.chars + (inText ? scroller.scrollPos - 1 : 0), inText ? 1 : 0);
}

void StepScroller(Scroller& scroller) {
  if (scroller.scrollPos > scroller.scrollText.length) scroller.scrollPos = 1;

  if (++scroller.feedColumn >= kGlyphColumns) {
    scroller.feedColumn = 0;
    SetInk(kScratchInk);
    ++scroller.scrollPos;
    ReprintScrollCell(scroller);
  }

  SaveBlock(kShiftPixels, kStripTop, kScreenWidth - 1, kStripBottom, scroller.band);
  RestoreBlock(0, kStripTop, scroller.band);

  // Any non-zero pixel of the scratch column is ink, a tunnel dot lying there included.
  for (int16_t y = 0; y < kCellSize; ++y)
    if (GetPixel(scroller.feedColumn, y) != 0) PutPixel(kFeedX, kStripTop + y, kCreditInk);
}

}  // namespace tunnelad
