// How the window shows the screen: the 320 x 200 palette indices scaled to the 4:3 picture
// (hostkit/picture_fit.h) with sharp pixels, drawn into the window's pixel memory. Only what
// changed since the last present is drawn, and the rows that hold it are named as rectangles for
// the display to update. Plain memory work: the window host locks its surface, hands it over as a
// Canvas and sends the rectangles; the tests hand over a buffer of their own.
#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <functional>

#include "hostkit/picture_fit.h"
#include "tunnelad/display.h"

namespace tunnelad {

// The window's pixels as a surface holds them: rows of pitch bytes, 1 to 4 bytes a pixel, each
// pixel a value of the window's format with its colour in the low bytes, in memory order.
struct Canvas {
  uint8_t* pixels = nullptr;
  int pitch = 0;
  int bytesPerPixel = 4;
  int width = 0;
  int height = 0;
};

// A colour of 8 bits a channel as a pixel value of the window's format.
using MapColour = std::function<uint32_t(uint8_t red, uint8_t green, uint8_t blue)>;

class WindowPicture {
 public:
  // Whether the window shows the last picture painted. False at first and after Forget.
  bool Shown() const { return shown_; }
  // The window's pixels can no longer be trusted (resized, uncovered, hidden, fullscreen
  // switched): the next Paint draws the whole picture, into a canvas the caller has cleared.
  void Forget() { shown_ = false; }

  // Draws the screen's pixels (kScreenPixels indices) through palette (6-bit entries) into
  // canvas (or, when its pixels are null, only finds what changed in a window of its size):
  // everything when nothing is shown or the palette changed, else the pixels that
  // changed. Returns the number of rectangles in Changed() that hold them: the runs of
  // changed pixels in each row (two runs with fewer than kJoinGap unchanged pixels between
  // them go as one), a run lengthened down while the rows below change in the same columns;
  // when the picture was not shown before, the caller updates the whole window instead.
  int Paint(const uint8_t* pixels, const uint8_t* palette, const Canvas& canvas,
            const MapColour& map);
  const SDL_Rect* Changed() const { return changed_; }

  // Writes the window pixels of rect as the last Paint left them, the bars black, to out:
  // rect.h rows pitch bytes apart, 4 bytes a pixel. For a display that keeps no memory of the
  // window's pixels: Paint then takes a canvas without pixels and only finds what changed, and
  // the rectangles' pixels are written here, into a small buffer that stays in the cache.
  void Draw(const SDL_Rect& rect, uint8_t* out, int pitch) const;

 private:
  // Unchanged pixels cheaper to send again than to start another rectangle for: one screen
  // pixel is 9 to 36 bytes at the window's usual sizes, a rectangle's request 24 bytes, and
  // the display's work to start it (looking up the window and the graphics context, checking
  // access, clipping) more than a dozen such pixels cost it to copy.
  static constexpr int kJoinGap = 12;

  static constexpr int kPaletteBytes = kPaletteEntries * 3;
  // Room for the rectangles of one paint; close to full, each row goes as one.
  static constexpr int kMaxSpans = 2048;

  // Adds screen columns first up to end of the window rows top up to bottom to Changed().
  void AddRun(int left, int first, int end, int top, int bottom);

  bool shown_ = false;
  PictureRect fit_;  // where the last Paint put the picture
  uint8_t shownPixels_[kScreenPixels] = {};
  uint8_t shownPalette_[kPaletteBytes] = {};
  uint32_t colours_[kPaletteEntries] = {};  // the palette in the window's pixel format
  SDL_Rect changed_[kMaxSpans] = {};        // window rectangles drawn at this paint
  int spans_ = 0;
  // The rectangles that end at the bottom of the last row, left to right, and those of the
  // row being drawn, as indices into changed_.
  int above_[kScreenWidth] = {};
  int row_[kScreenWidth] = {};
  int aboveCount_ = 0;
  int rowCount_ = 0;
  int aboveScan_ = 0;
  int columnStart_[kScreenWidth + 1] = {};  // ScaledStart of each column in the picture now
};

}  // namespace tunnelad
