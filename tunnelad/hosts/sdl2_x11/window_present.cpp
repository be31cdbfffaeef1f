#include "tunnelad/hosts/sdl2_x11/window_present.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "hostkit/picture_fit.h"
#include "vga/vga.h"

namespace tunnelad {

namespace {

// Which of eight pixels differ, bit i for pixel i.
unsigned ChangedOfEight(const uint8_t* a, const uint8_t* b) {
  uint64_t x, y;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  uint64_t differ = x ^ y;
  if (differ == 0) return 0;
  // Each byte's bits gathered into its top bit, then the eight top bits into one byte.
  differ |= differ >> 4;
  differ |= differ >> 2;
  differ |= differ >> 1;
  differ &= 0x0101010101010101ull;
  if constexpr (std::endian::native == std::endian::big) differ = __builtin_bswap64(differ);
  return static_cast<unsigned>((differ * 0x0102040810204080ull) >> 56);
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

void WindowPicture::AddRun(int left, int first, int end, int top, int bottom) {
  if (top == bottom) return;
  const SDL_Rect run{left + columnStart_[first], top, columnStart_[end] - columnStart_[first],
                     bottom - top};
  // A run directly below one of the same columns lengthens it: a band goes as one rectangle.
  while (aboveScan_ < aboveCount_ && changed_[above_[aboveScan_]].x < run.x) ++aboveScan_;
  if (aboveScan_ < aboveCount_) {
    SDL_Rect& up = changed_[above_[aboveScan_]];
    if (up.x == run.x && up.w == run.w && up.y + up.h == top) {
      up.h += run.h;
      row_[rowCount_++] = above_[aboveScan_++];
      return;
    }
  }
  changed_[spans_] = run;
  row_[rowCount_++] = spans_++;
}

int WindowPicture::Paint(const uint8_t* pixels, const uint8_t* palette, const Canvas& canvas,
                         const MapColour& map) {
  const bool whole = !shown_ || std::memcmp(palette, shownPalette_, kPaletteBytes) != 0;
  const PictureRect fit = FitPicture(canvas.width, canvas.height);
  fit_ = fit;
  if (!shown_) {
    for (int x = 0; x <= kScreenWidth; ++x)
      columnStart_[x] = ScaledStart(x, fit.width, kScreenWidth);
  }
  if (whole) {
    for (int i = 0; i < kPaletteEntries; ++i)
      colours_[i] = map(vga::Dac6To8(palette[3 * i]), vga::Dac6To8(palette[3 * i + 1]),
                        vga::Dac6To8(palette[3 * i + 2]));
  }

  // Only the pixels that changed are drawn, and only the runs of a row that hold them are
  // sent: a pass's three waits each follow one Part's drawing, a few hundred dots or a band.
  spans_ = 0;
  aboveCount_ = rowCount_ = aboveScan_ = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* row = pixels + y * kScreenWidth;
    uint8_t* shownRow = shownPixels_ + y * kScreenWidth;
    const int top = fit.y + ScaledStart(y, fit.height, kScreenHeight);
    const int bottom = fit.y + ScaledStart(y + 1, fit.height, kScreenHeight);
    if (!whole && std::memcmp(row, shownRow, kScreenWidth) == 0) {
      if (top < bottom) aboveCount_ = 0;
      continue;
    }
    // Near the end of the room for rectangles, each row goes as one run.
    const int join = spans_ + kScreenWidth + kScreenHeight > kMaxSpans ? kScreenWidth : kJoinGap;
    int runStart = -1, runEnd = -1;
    for (int group = 0; group < kScreenWidth; group += 8) {
      // The pixels of eight that changed, one bit each, found in one comparison: a changed
      // row holds only a few dots.
      unsigned changed = whole ? 0xFFu : ChangedOfEight(row + group, shownRow + group);
      for (; changed != 0; changed &= changed - 1) {
        const int x = group + std::countr_zero(changed);
        shownRow[x] = row[x];
        if (canvas.pixels)
          FillBlock(canvas, fit.x + columnStart_[x], fit.x + columnStart_[x + 1], top, bottom,
                    colours_[row[x]]);
        if (runStart >= 0 && x - runEnd < join) {
          runEnd = x + 1;
          continue;
        }
        if (runStart >= 0) AddRun(fit.x, runStart, runEnd, top, bottom);
        runStart = x;
        runEnd = x + 1;
      }
    }
    if (runStart >= 0) AddRun(fit.x, runStart, runEnd, top, bottom);
    if (top == bottom) continue;  // a row the picture leaves out, at heights under 200
    std::memcpy(above_, row_, sizeof(int) * rowCount_);
    aboveCount_ = rowCount_;
    rowCount_ = 0;
    aboveScan_ = 0;
  }
  std::memcpy(shownPalette_, palette, kPaletteBytes);
  shown_ = true;
  return spans_;
}

void WindowPicture::Draw(const SDL_Rect& rect, uint8_t* out, int pitch) const {
  const int right = rect.x + rect.w;
  // The bars and the picture's columns across the rectangle, the first of them by the inverse
  // of ScaledStart: window pixel p of the picture shows column p * 320 / width.
  const int pictureLeft = std::clamp(fit_.x, rect.x, right);
  const int pictureRight = std::clamp(fit_.x + fit_.width, rect.x, right);
  const int firstColumn = fit_.width > 0 ? (pictureLeft - fit_.x) * kScreenWidth / fit_.width : 0;
  int lastRow = -1;
  const uint8_t* lastLine = nullptr;
  for (int y = rect.y; y < rect.y + rect.h; ++y, out += pitch) {
    uint32_t* line = reinterpret_cast<uint32_t*>(out);
    const int inPicture = y - fit_.y;
    if (inPicture < 0 || inPicture >= fit_.height) {
      std::fill(line, line + rect.w, 0u);
      continue;
    }
    const int screenRow = inPicture * kScreenHeight / fit_.height;
    if (screenRow == lastRow) {
      // The window rows of one screen row are alike.
      std::memcpy(out, lastLine, static_cast<size_t>(rect.w) * 4);
      continue;
    }
    std::fill(line, line + (pictureLeft - rect.x), 0u);
    const uint8_t* screen = shownPixels_ + screenRow * kScreenWidth;
    int x = pictureLeft;
    for (int column = firstColumn; x < pictureRight; ++column) {
      const int end = std::min(pictureRight, fit_.x + columnStart_[column + 1]);
      std::fill(line + (x - rect.x), line + (end - rect.x), colours_[screen[column]]);
      x = end;
    }
    std::fill(line + (pictureRight - rect.x), line + rect.w, 0u);
    lastRow = screenRow;
    lastLine = out;
  }
}

}  // namespace tunnelad
