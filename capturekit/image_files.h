// Picture files of a 256-colour screen, for the tunnel ad's capture tool: the raw frame
// buffer, a palette PNG of one frame, and an animated GIF of many. A picture is palette indices
// row by row with a palette of 256 red, green, blue colours; the writers send it to a stdio
// stream the caller opened and will close (a file, a pipe, or memory through open_memstream),
// and a false result, with errno saying why, means the stream now holds a broken file that the
// caller is to throw away.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace capturekit {

// How many pixels of the file one screen pixel becomes. The screen was shown 4:3, so its
// pixels were 1.2 times as tall as wide: 5 x 6 is the smallest scale that keeps them whole.
struct ImageScale {
  int width = 1;
  int height = 1;
};
constexpr int kMaxScale = 10;

constexpr int kPaletteColours = 256;
constexpr int kPaletteBytes = 3 * kPaletteColours;

// A picture of width x height palette indices, row by row from the top left, and its palette:
// red, green and blue of each colour, 8 bits a channel for PNG and GIF.
struct IndexedPicture {
  const uint8_t* pixels = nullptr;
  const uint8_t* palette = nullptr;
  int width = 0;
  int height = 0;
};

// The pixels followed by the palette's 768 bytes as they are (the capture tool gives the VGA
// DAC's 6-bit values, as the screen holds them).
bool WriteRawFrame(std::FILE* out, const IndexedPicture& picture);

// One picture as an 8-bit palette PNG, each pixel a scale.width x scale.height block.
bool WritePngFrame(std::FILE* out, const IndexedPicture& picture, ImageScale scale);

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
  bool WriteFrame(const uint8_t* pixels, const uint32_t* rgbOf, uint16_t delayHundredths);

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
