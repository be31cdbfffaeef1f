// Where the 320 x 200 picture goes on a screen or in a window of any size. The VGA showed its
// 320 x 200 pixels on a 4:3 tube, so each pixel is 1.2 times taller than wide; the picture keeps
// that shape at the largest size that fits, centred, with black bars on the two sides or above
// and below, and its pixels stay sharp: each target pixel shows exactly one picture pixel.
#pragma once

namespace hostkit {

// The picture's place on the target, in the target's own pixels.
struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const PictureRect&) const = default;
};

constexpr int kPictureAspectWidth = 4;
constexpr int kPictureAspectHeight = 3;

// The largest 4:3 rectangle inside a target of width x height pixels, centred. Empty for an
// empty target.
PictureRect FitPicture(int width, int height);

// The first of the size target pixels that show source pixel i of a line of source pixels,
// when the line is stretched to size with nearest-neighbour sampling. Pixel i covers
// ScaledStart(i) up to ScaledStart(i + 1); ScaledStart(source) is size.
constexpr int ScaledStart(int i, int size, int source) { return (i * size + source - 1) / source; }

// The source pixel that target pixel x of a stretched line shows: the i whose run from
// ScaledStart holds x.
constexpr int SourcePixel(int x, int size, int source) { return x * source / size; }

}  // namespace hostkit
