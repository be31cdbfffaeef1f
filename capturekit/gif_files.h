// Animated GIFs of a 256-colour screen, written by our own encoder. The writer sends the file
// to a stdio stream the caller opened and will close; a false result, with errno saying why,
// means the stream now holds a broken file that the caller is to throw away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "capturekit/indexed_picture.h"

namespace capturekit {

// An animated GIF, looping for ever, one AddFrame a picture, written by our own encoder for the
// smallest file that shows exactly the same frames. Colours that several palette entries share
// become one entry, the colours most frames draw get the lowest indices (so that codes start
// short), and a frame after the first stores only the rectangle that changed. Inside it a pixel
// that did not change may be sent either as its colour or as the transparent index, both
// showing the same; the coder picks, pixel by pixel, whichever makes the longer strings of its
// code table. The first frames, up to 16 MB of pixels, are held until their colours have
// decided the file's table; from then on each frame is written as it comes.
class GifAnimation {
 public:
  GifAnimation() = default;
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;
  ~GifAnimation();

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

  // The screen pixels [left, right) x [top, bottom) that one image of the file covers.
  struct Rectangle {
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  // How one frame's rectangle is coded: the table it uses (the file's, or its own when the
  // file's lacks a colour it draws), each palette entry's index there (-1 for none), the
  // transparent index (-1 for none), the highest index sent and the codes' minimum size.
  struct FrameCoding {
    bool ownTable = false;
    std::vector<uint32_t> table;  // the frame's own
    int fileIndex[kPaletteColours];
    int transparent = -1;
    int highest = 0;
    int minCodeSize = 2;
  };

  bool Write(const void* data, size_t size);
  // The header from the held frames, then the frames; true at once once written. allHeld:
  // no frame is to follow.
  bool WriteHeld(bool allHeld);
  // The file's colour table from the held frames' colours (and, unless allHeld, Begin's).
  void ChooseColours(bool allHeld);
  bool WriteFrame(const uint8_t* pixels, const uint32_t* rgbOf, uint16_t delayHundredths);
  // The steps of WriteFrame, in order.
  Rectangle MarkChanged(const uint8_t* pixels, const uint32_t* rgbOf, bool first);
  void ChooseTable(const uint8_t* pixels, const uint32_t* rgbOf, const Rectangle& rect,
                   FrameCoding& coding) const;
  void ChooseTransparent(const uint8_t* pixels, const Rectangle& rect, bool first,
                         FrameCoding& coding) const;
  void ScaleRectangle(const uint8_t* pixels, const Rectangle& rect, const FrameCoding& coding);
  // Calls visit with the place in the screen of each pixel of rect, row by row.
  template <typename Visit>
  void EachPixel(const Rectangle& rect, Visit&& visit) const;

  std::FILE* out_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  ImageScale scale_;
  bool animated_ = false;
  uint32_t beginRgb_[kPaletteColours] = {};  // Begin's palette as 0xRRGGBB
  std::vector<uint32_t> colours_;            // the file's colour table
  bool headerWritten_ = false;
  std::vector<HeldFrame> held_;
  std::vector<uint32_t> shown_;     // the colour of each pixel as the file shows it so far
  std::vector<uint8_t> changed_;    // 1 where this frame's pixel differs from it
  std::vector<uint8_t> indices_;    // this frame's rectangle, scaled, as file indices
  std::vector<uint8_t> keepable_;   // 1 where that pixel did not change and may go transparent
  std::vector<uint16_t> lzwTable_;  // the coder's code table, kept from frame to frame
  int frames_ = 0;                  // added
  int written_ = 0;                 // in the file
  int writeError_ = 0;              // errno of the first write that failed
};

}  // namespace capturekit
