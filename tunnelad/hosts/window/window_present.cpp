#include "tunnelad/hosts/window/window_present.h"

#include <algorithm>
#include <cstring>

#include "tunnelad/hosts/window/window_view.h"
#include "vga/vga.h"

namespace tunnelad {

namespace {

// Whether eight pixels are unchanged, in one comparison: a changed row holds only a few dots.
bool SameEight(const uint8_t* a, const uint8_t* b) {
  uint64_t x, y;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  return x == y;
}

// Paints the window pixels left up to right, top up to bottom, in one colour.
void FillBlock(const Canvas& canvas, int left, int right, int top, int bottom, uint32_t colour) {
  const int bytesPerPixel = canvas.bytesPerPixel;
  uint8_t* line = canvas.pixels + top * canvas.pitch;
  for (int y = top; y < bottom; ++y, line += canvas.pitch) {
    if (bytesPerPixel == 4) {
      uint32_t* out = reinterpret_cast<uint32_t*>(line);
      for (int x = left; x < right; ++x) out[x] = colour;
    } else {
      // Shallower desktops keep the colour in the low bytes, in memory order on this machine.
      for (int x = left; x < right; ++x)
        std::memcpy(line + x * bytesPerPixel, &colour, bytesPerPixel);
    }
  }
}

}  // namespace

int WindowPicture::Paint(const uint8_t* pixels, const uint8_t* palette, const Canvas& canvas,
                         const MapColour& map) {
  const bool whole = !shown_ || std::memcmp(palette, shownPalette_, kPaletteBytes) != 0;
  const PictureRect fit = FitPicture(canvas.width, canvas.height);
  if (!shown_) {
    for (int x = 0; x <= kScreenWidth; ++x)
      columnStart_[x] = ScaledStart(x, fit.width, kScreenWidth);
  }
  if (whole) {
    for (int i = 0; i < kPaletteEntries; ++i)
      colours_[i] = map(vga::Dac6To8(palette[3 * i]), vga::Dac6To8(palette[3 * i + 1]),
                        vga::Dac6To8(palette[3 * i + 2]));
  }

  // Only the pixels that changed are drawn, and only the rows that hold them are sent: a
  // pass's three waits each follow one Part's drawing, a few hundred dots or a band.
  int spans = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* row = pixels + y * kScreenWidth;
    uint8_t* shownRow = shownPixels_ + y * kScreenWidth;
    if (!whole && std::memcmp(row, shownRow, kScreenWidth) == 0) continue;
    const int top = fit.y + ScaledStart(y, fit.height, kScreenHeight);
    const int bottom = fit.y + ScaledStart(y + 1, fit.height, kScreenHeight);
    int first = kScreenWidth, last = -1;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!whole && x % 8 == 0 && SameEight(row + x, shownRow + x)) {
        x += 7;
        continue;
      }
      if (!whole && row[x] == shownRow[x]) continue;
      shownRow[x] = row[x];
      if (first > x) first = x;
      last = x;
      FillBlock(canvas, fit.x + columnStart_[x], fit.x + columnStart_[x + 1], top, bottom,
                colours_[row[x]]);
    }
    if (top == bottom) continue;
    const SDL_Rect span{fit.x + columnStart_[first], top,
                        columnStart_[last + 1] - columnStart_[first], bottom - top};
    SDL_Rect* previous = spans > 0 ? &changed_[spans - 1] : nullptr;
    if (previous && previous->y + previous->h == top) {
      // Neighbouring rows go as one rectangle: fewer, larger requests to the display.
      const int left = std::min(previous->x, span.x);
      const int right = std::max(previous->x + previous->w, span.x + span.w);
      *previous = SDL_Rect{left, previous->y, right - left, previous->h + span.h};
    } else {
      changed_[spans++] = span;
    }
  }
  std::memcpy(shownPalette_, palette, kPaletteBytes);
  shown_ = true;
  return spans;
}

}  // namespace tunnelad
