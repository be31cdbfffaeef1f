// Animated GIFs of a 256-colour screen, written by our own encoder. The writer sends the file
// to a stdio stream the caller opened and will close; a false result, with errno saying why,
// means the stream now holds a broken file that the caller is to throw away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "capturekit/gif_frame_queue.h"
#include "capturekit/indexed_picture.h"

namespace capturekit {

// An animated GIF, looping for ever, one AddFrame a picture, written by our own encoder for the
// smallest file that shows exactly the same frames. Colours that several palette entries share
// become one entry, the colours most frames draw get the lowest indices (so that codes start
// short), and a frame after the first stores only the rectangle that changed. Inside it a pixel
// that did not change may be sent either as its colour or as the transparent index, both
// showing the same; the coder picks, pixel by pixel, whichever makes the longer strings of its
// code table. The first frames, up to 16 MB of pixels, are held until their colours have
// decided the file's table; from then on each frame is written as it comes, the frames coded
// on every core (gif_frame_queue.h).
class GifAnimation {
 public:
  GifAnimation() = default;
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;
  ~GifAnimation();

  // How many threads code the frames, before Begin: by default one a core this process may
  // run on. The file is the same for any count.
  void SetThreads(int threads) { threads_ = threads < 1 ? 1 : threads; }

  // Every frame is width x height pixels before scaling. palette is the screen's at the start;
  // the file's colour table is made from the first frames' colours and, for the frames after
  // them, the rest of this palette.
  bool Begin(std::FILE* out, int width, int height, const uint8_t* palette, ImageScale scale,
             bool animated);
  // Shows the frame for delayHundredths before the next one. A frame with a colour the file's
  // table lacks carries a table of its own.
  bool AddFrame(const uint8_t* pixels, const uint8_t* palette, uint16_t delayHundredths);
  // Ends the file; at least one frame must have been added.
  bool Finish();

  int Frames() const { return frames_; }
  // Frames added but held in memory until the file's colour table is chosen.
  size_t Held() const { return held_.size(); }

 private:
  // A frame waiting for the header, whose colour table the first frames decide.
  struct HeldFrame {
    std::vector<uint8_t> pixels;
    uint32_t rgbOf[kPaletteColours];  // each index's colour as 0xRRGGBB
    uint16_t delay;
  };
  // Up to this many screen pixels of frames are held (16 MB; 262 frames of 320 x 200).
  static constexpr size_t kHeldPixels = size_t{16} << 20;

  bool Write(const void* data, size_t size);
  // The header from the held frames, then the frames; true at once once written. allHeld:
  // no frame is to follow.
  bool WriteHeld(bool allHeld);
  // The file's colour table from the held frames' colours (and, unless allHeld, Begin's).
  void ChooseColours(bool allHeld);
  // Hands the frame to the coders, and writes the images they have finished.
  bool WriteFrame(const uint8_t* pixels, const uint32_t* rgbOf, uint16_t delayHundredths);
  // Writes the coded images in order, as far as they are finished or, with wait, all.
  bool WriteCoded(bool wait);

  std::FILE* out_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  ImageScale scale_;
  bool animated_ = false;
  uint32_t beginRgb_[kPaletteColours] = {};  // Begin's palette as 0xRRGGBB
  std::vector<uint32_t> colours_;            // the file's colour table
  bool headerWritten_ = false;
  std::vector<HeldFrame> held_;
  size_t pixelCount_ = 0;           // of a frame
  int threads_ = AvailableCores();  // that code the frames
  std::unique_ptr<GifFrameQueue> queue_;  // from the header on
  int frames_ = 0;                  // added
  int writeError_ = 0;              // errno of the first write that failed
};

}  // namespace capturekit
