// The frames' conversion to 4:2:0: at every scale, on odd screen sizes and into padded rows,
// every plane byte is the colour of the screen pixel it shows (luma) or the rounded mean of
// the four it covers (chroma), as a pixel-by-pixel conversion gives them; frames that change
// only some rows or only the palette convert as afresh.
#include "capturekit/yuv420.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "capturekit/video_encoder.h"

namespace capturekit {
namespace {

// The planes of one frame, each row padded past the picture by pad bytes that must stay.
struct Planes {
  int width, height, pad;
  std::vector<uint8_t> bytes[3];
  static constexpr uint8_t kPadding = 0xA5;

  Planes(int w, int h, int p) : width(w), height(h), pad(p) {
    bytes[0].assign(static_cast<size_t>((w + p) * h), kPadding);
    for (int i = 1; i < 3; ++i)
      bytes[i].assign(static_cast<size_t>((w / 2 + p) * (h / 2)), kPadding);
  }
  Yuv420Planes Out() {
    Yuv420Planes out;
    for (int i = 0; i < 3; ++i) {
      out.plane[i] = bytes[i].data();
      out.stride[i] = (i == 0 ? width : width / 2) + pad;
    }
    return out;
  }
};

// The conversion one file pixel at a time, as its definition reads.
Planes Expected(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette, int width,
                int height, ImageScale scale, int pad) {
  Planes planes(width * scale.width, height * scale.height, pad);
  auto at = [&](int x, int y) {
    return ToYuv(&palette[3 * pixels[(y / scale.height) * width + x / scale.width]]);
  };
  const int fw = planes.width, fh = planes.height;
  for (int y = 0; y < fh; ++y)
    for (int x = 0; x < fw; ++x) planes.bytes[0][y * (fw + pad) + x] = at(x, y).y;
  for (int y = 0; y < fh / 2; ++y) {
    for (int x = 0; x < fw / 2; ++x) {
      int cb = 2, cr = 2;
      for (int d = 0; d < 4; ++d) {
        const Yuv c = at(2 * x + d % 2, 2 * y + d / 2);
        cb += c.cb;
        cr += c.cr;
      }
      planes.bytes[1][y * (fw / 2 + pad) + x] = static_cast<uint8_t>(cb / 4);
      planes.bytes[2][y * (fw / 2 + pad) + x] = static_cast<uint8_t>(cr / 4);
    }
  }
  return planes;
}

void ExpectSamePlanes(const Planes& got, const Planes& want) {
  const char* names[] = {"luma", "blue chroma", "red chroma"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(got.bytes[i].size(), want.bytes[i].size());
    for (size_t at = 0; at < got.bytes[i].size(); ++at) {
      const int stride = (i == 0 ? got.width : got.width / 2) + got.pad;
      ASSERT_EQ(got.bytes[i][at], want.bytes[i][at])
          << names[i] << " row " << at / stride << " column " << at % stride;
    }
  }
}

std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

TEST(Yuv420Converter, EveryPlaneByteIsThePixelByPixelConversionAtEveryScale) {
  // Odd scales make chroma samples straddle two screen columns or rows, and 1 x 1 puts four
  // screen pixels in one; the widths and heights are the screen's, the pads the rows' padding.
  struct Case {
    int width, height;
    ImageScale scale;
    int pad;
  } cases[] = {
      {16, 10, {1, 1}, 0}, {16, 10, {5, 6}, 0},    {16, 10, {5, 6}, 32}, {12, 10, {3, 5}, 7},
      {11, 9, {2, 2}, 3},  {10, 13, {1, 4}, 0},    {9, 4, {10, 1}, 1},   {14, 7, {7, 2}, 5},
      {8, 6, {3, 3}, 0},   {20, 12, {10, 10}, 16},
  };
  std::mt19937 random(31);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                 std::to_string(c.scale.width) + " x " + std::to_string(c.scale.height) +
                 ", padding " + std::to_string(c.pad));
    Yuv420Converter converter(c.width, c.height, c.scale);
    Planes got(c.width * c.scale.width, c.height * c.scale.height, c.pad);
    // The same converter and planes for each frame, as the encoder reuses them: a frame
    // after another, one with a few rows changed, one with only the palette changed.
    std::vector<uint8_t> pixels = RandomBytes(random, static_cast<size_t>(c.width * c.height));
    std::vector<uint8_t> palette = RandomBytes(random, kPaletteBytes);
    for (int frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      if (frame == 1)
        for (int x = 0; x < c.width; ++x) pixels[(c.height / 2) * c.width + x] ^= 0x5A;
      if (frame == 2) palette = RandomBytes(random, kPaletteBytes);
      converter.Convert(pixels.data(), palette.data(), got.Out());
      ExpectSamePlanes(got, Expected(pixels, palette, c.width, c.height, c.scale, c.pad));
    }
  }
}

TEST(Yuv420Converter, AChromaSampleIsTheRoundedMeanOfItsFourPixels) {
  // A 2 x 2 screen at 1 x 1: one chroma sample over four colours whose chroma sums to 4k + r
  // rounds r = 0 and 1 down and 2 and 3 up.
  std::vector<uint8_t> palette(kPaletteBytes, 0);
  const uint8_t colours[][3] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {255, 255, 0}, {9, 200, 77}};
  for (size_t i = 0; i < std::size(colours); ++i)
    for (int c = 0; c < 3; ++c) palette[3 * i + c] = colours[i][c];
  const std::vector<std::vector<uint8_t>> screens = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 2, 0, 0},
                                                     {1, 2, 3, 4}, {4, 4, 4, 1}, {3, 3, 1, 2}};
  for (const std::vector<uint8_t>& pixels : screens) {
    Yuv420Converter converter(2, 2, {1, 1});
    Planes got(2, 2, 0);
    converter.Convert(pixels.data(), palette.data(), got.Out());
    int cb = 0, cr = 0;
    for (uint8_t index : pixels) {
      cb += ToYuv(&palette[3 * index]).cb;
      cr += ToYuv(&palette[3 * index]).cr;
    }
    EXPECT_EQ(got.bytes[1][0], (cb + 2) / 4) << cb;
    EXPECT_EQ(got.bytes[2][0], (cr + 2) / 4) << cr;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got.bytes[0][i], ToYuv(&palette[3 * pixels[i]]).y);
  }
}

}  // namespace
}  // namespace capturekit
