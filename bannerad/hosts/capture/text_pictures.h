// Pictures of the banner ad's text screen for bannerad-capture: the cells drawn as the VGA's
// 80 x 25 text mode shows them (render/text_render.h), as one PNG or as an animated GIF of a
// whole run.
//
// The GIF follows two clocks: the ad's, whose frames change the cells, and the VGA's blink,
// which shows and hides every blinking cell in turn, 16 refreshes each way at the refresh of
// the 720 x 400 text mode (about 228 ms). A picture lasts until either clock changes what the
// screen shows; a picture that would be the same as the one before only makes that one last
// longer, so a run of identical screens is one GIF frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "capturekit/gif_files.h"
#include "capturekit/tick_clock.h"
#include "term/text_files.h"
#include "vga/vga.h"

namespace bannerad {

// The VGA's clock in its 720 x 400 text mode: the 28.322 MHz dot clock, 900 dots a line and
// 449 lines a refresh (vga.h's refresh, to the whole refresh a kilosecond); the blink changes
// phase every vga::kBlinkRefreshes.
constexpr uint32_t kDotsPerSecond = 28322000;
constexpr uint32_t kDotsPerMillisecond = kDotsPerSecond / 1000;
constexpr uint64_t kDotsPerRefresh = 900 * 449;
static_assert(uint64_t{kDotsPerSecond} * 1000 / kDotsPerRefresh == vga::kRefreshesPerKilosecond);
constexpr uint64_t kDotsPerBlinkPhase = vga::kBlinkRefreshes * kDotsPerRefresh;

// The largest picture the tool makes, in pixels of the file: it bounds the memory a GIF
// needs (a few copies of one frame) whatever the screen size and scale.
constexpr uint64_t kMaxPicturePixels = uint64_t{1} << 26;

// Pixels of the file across and down for a screen of columns x rows cells at scale.
uint64_t PicturePixels(int columns, int rows, capturekit::ImageScale scale);

// The 16 text colours, then black to fill the 256 colours of a palette picture.
const uint8_t* TextPalette();

// The screen as one PNG, blinking cells in their shown phase.
bool WriteTextPng(std::FILE* out, const term::TextScreen& screen, capturekit::ImageScale scale);

// The screens of a run and when they changed, turned into pictures that each last until the
// next one: the blink's phases inserted, identical neighbours merged, each picture handed to
// a sink with how long it shows, in hundredths of a second of the run's clock (the delays add
// up to the run's length, as TickClock reads it). A picture longer than a GIF frame can last
// comes as several frames of the same cells.
class TextTimeline {
 public:
  // cells: width x height (code, attribute) pairs; blinkShown: the blink phase to draw them
  // in; last: no picture follows.
  using Sink =
      std::function<bool(const uint8_t* cells, bool blinkShown, uint16_t hundredths, bool last)>;

  TextTimeline(int width, int height, Sink sink);

  // The cells as they stand from nowMs on (the ad's clock; never earlier than the last call).
  // A later Show at the same time replaces them: a picture of no length is never handed on.
  // False when the sink failed.
  bool Show(const uint8_t* cells, uint64_t nowMs);
  // The run ends at endMs: the last picture is handed on, lasting until then.
  bool Finish(uint64_t endMs);

 private:
  // The blink phases of the pending cells up to dots, each its own picture.
  bool BlinkUntil(uint64_t dots);
  // The pending picture becomes cells in phase from dots on.
  bool Change(const uint8_t* cells, bool blinkShown, uint64_t dots);
  // Hands on the pending picture, lasting until dots.
  bool Emit(uint64_t dots, bool last);

  int width_;
  int height_;
  Sink sink_;
  std::vector<uint8_t> pending_;
  bool pendingShown_ = true;  // the phase it is drawn in: shown when no cell of it blinks
  bool pendingBlinks_ = false;
  bool hasPending_ = false;
  uint64_t pendingStart_ = 0;  // dots
  uint64_t now_ = 0;           // dots
  capturekit::TickClock clock_{kDotsPerSecond};
};

// A GIF of a run on a text screen, fed by a TextTimeline: each picture a frame, all in the 16
// text colours. The GIF is begun with its first frame, animated unless that is its only one.
class TextGif {
 public:
  TextGif(std::FILE* out, int width, int height, capturekit::ImageScale scale);

  // A TextTimeline sink; false when the file could not be written (errno says why).
  bool AddPicture(const uint8_t* cells, bool blinkShown, uint16_t hundredths, bool last);
  bool Finish();

 private:
  std::FILE* out_;
  int width_;
  int height_;
  capturekit::ImageScale scale_;
  std::vector<uint8_t> pixels_;
  capturekit::GifAnimation animation_;
  bool begun_ = false;
};

}  // namespace bannerad
