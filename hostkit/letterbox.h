// The frame drawn into a target's pixel memory, a framebuffer or an image: the 4:3 picture at
// the largest size that fits (picture_fit.h) with sharp pixels, the bars black, each pixel
// packed as the target lays out its channels. After the first paint only the rows whose
// pixels changed are drawn again, and all of them when the palette changed.
#pragma once

#include <cstdint>
#include <vector>

#include "hostkit/picture_fit.h"
#include "hostkit/screen_frame.h"

namespace hostkit {

// One channel's place in a pixel value: its lowest bit and how many bits it has. A channel of
// fewer than 8 bits takes the top bits of the 8; a wider one has them at its top.
struct Channel {
  int offset = 0;
  int length = 8;
};

// How a target packs a pixel: the value's bytes in memory, lowest first (little endian), and
// its three channels. The default is the usual 32-bit framebuffer's: blue, green, red, unused.
struct PixelLayout {
  int bytesPerPixel = 4;
  Channel red{16, 8};
  Channel green{8, 8};
  Channel blue{0, 8};
};

uint32_t PackPixel(const PixelLayout& layout, uint8_t red, uint8_t green, uint8_t blue);

// The target's memory: height rows of width pixels, pitch bytes from one row to the next.
struct PixelMemory {
  uint8_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  PixelLayout layout;
};

class Letterbox {
 public:
  // Draws frame into target. The target is taken to hold what the last Paint drew unless Forget
  // was called since, or the frame's or the target's size has changed.
  void Paint(const ScreenFrame& frame, const PixelMemory& target);
  void Forget() { shown_ = false; }

 private:
  void DrawRow(const ScreenFrame& frame, const PixelMemory& target, int sourceRow,
               uint8_t* out) const;

  bool shown_ = false;
  int targetWidth_ = 0, targetHeight_ = 0;
  PictureRect fit_;
  std::vector<uint8_t> shownPixels_;
  uint8_t shownPalette_[kPaletteBytes] = {};
  uint32_t colours_[kPaletteColours] = {};
  std::vector<int> sourceColumn_;  // the source column of each of the picture's columns
};

}  // namespace hostkit
