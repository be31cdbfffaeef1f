// Where the 320 x 200 picture goes in a window of any size. The VGA showed its 320 x 200 pixels
// on a 4:3 tube, so each pixel is 1.2 times taller than wide; the picture keeps that shape at
// the largest size that fits, centred, with black bars on the two sides or above and below.
#pragma once

namespace tunnelad {

// The picture's place in the window, in the window's own pixels.
struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const PictureRect&) const = default;
};

constexpr int kPictureAspectWidth = 4;
constexpr int kPictureAspectHeight = 3;
// Three times the screen across, and the height that gives 4:3.
constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;
// The window sizes --window takes, each side.
constexpr int kWindowSideMin = 64;
constexpr int kWindowSideMax = 16384;

// The largest 4:3 rectangle inside a window of width x height pixels, centred. Empty for an
// empty window.
PictureRect FitPicture(int width, int height);

// The first of the size window pixels that show source pixel i of a line of source pixels,
// when the line is stretched to size with nearest-neighbour sampling. Pixel i covers
// ScaledStart(i) up to ScaledStart(i + 1); ScaledStart(source) is size.
constexpr int ScaledStart(int i, int size, int source) { return (i * size + source - 1) / source; }

}  // namespace tunnelad
