// The frame letterboxed into pixel memory: where each picture pixel lands, the black bars, the
// packing of a pixel, and which rows a later paint draws again.
#include "hostkit/letterbox.h"

#include <gtest/gtest.h>

#include <vector>

namespace hostkit {

namespace {

TEST(PackPixel, PutsEachChannelWhereTheLayoutSays) {
  const struct {
    PixelLayout layout;
    uint32_t expected;  // of red 0xF1, green 0x82, blue 0x13
  } cases[] = {
      {{4, {16, 8}, {8, 8}, {0, 8}}, 0x00F18213},      // BGRX, the usual 32 bits
      {{4, {0, 8}, {8, 8}, {16, 8}}, 0x001382F1},      // RGBX
      {{2, {11, 5}, {5, 6}, {0, 5}}, 0xF402},          // RGB 565: the top bits of each channel
      {{2, {10, 5}, {5, 5}, {0, 5}}, 0x7A02},          // RGB 555
      {{4, {20, 10}, {10, 10}, {0, 10}}, 0x3C48204C},  // 10 bits: the 8 at the top
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(PackPixel(cases[i].layout, 0xF1, 0x82, 0x13), cases[i].expected) << i;
}

// A 4 x 2 screen of four colours, index 1 to 8, and its palette: colour i is (i, 2i, 3i).
struct SmallScreen {
  uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ScreenFrame Frame() const {
    ScreenFrame frame;
    frame.pixels = pixels;
    frame.width = 4;
    frame.height = 2;
    for (int i = 0; i < kPaletteColours; ++i)
      for (int c = 0; c < 3; ++c) frame.palette[3 * i + c] = static_cast<uint8_t>(i * (c + 1));
    return frame;
  }
};

// Target memory of width x height BGRX pixels, with pitch bytes a row and every byte 0x55.
struct Target {
  Target(int width, int height, int pitch) : bytes(size_t(pitch) * height, 0x55) {
    memory = {bytes.data(), pitch, width, height, PixelLayout{}};
  }
  uint32_t At(int x, int y) const {
    const uint8_t* p = bytes.data() + y * memory.pitch + 4 * x;
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
  }
  std::vector<uint8_t> bytes;
  PixelMemory memory;
};

uint32_t ColourOf(uint8_t index) {
  return uint32_t(index) << 16 | uint32_t(2 * index) << 8 | 3 * index;
}

TEST(Letterbox, EveryTargetPixelShowsItsPicturePixelAndTheBarsAreBlack) {
  const struct {
    int width, height;
    PictureRect fit;
  } cases[] = {
      {8, 8, {0, 1, 8, 6}},    // bars above and below
      {10, 3, {3, 0, 4, 3}},   // bars at the sides
      {12, 9, {0, 0, 12, 9}},  // 4:3, no bars
      {3, 2, {0, 0, 2, 2}},    // narrower than the screen: every other column, a bar of 1
  };
  SmallScreen screen;
  for (const auto& c : cases) {
    Target target(c.width, c.height, 4 * c.width + 4);  // a row's end padded, as fbdev may
    Letterbox box;
    box.Paint(screen.Frame(), target.memory);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const bool inside =
            x >= c.fit.x && x < c.fit.x + c.fit.width && y >= c.fit.y && y < c.fit.y + c.fit.height;
        const uint32_t expected =
            inside ? ColourOf(screen.pixels[SourcePixel(y - c.fit.y, c.fit.height, 2) * 4 +
                                            SourcePixel(x - c.fit.x, c.fit.width, 4)])
                   : 0;
        ASSERT_EQ(target.At(x, y), expected)
            << c.width << "x" << c.height << " at " << x << "," << y;
      }
    // The padding past a row's pixels is not the target's to write.
    for (int y = 0; y < c.height; ++y) EXPECT_EQ(target.At(c.width, y), 0x55555555u);
  }
}

TEST(Letterbox, APaintDrawsAgainOnlyTheRowsThatChangedUnlessThePaletteDid) {
  SmallScreen screen;
  Target target(8, 6, 32);  // each screen row three target rows, each column two
  Letterbox box;
  box.Paint(screen.Frame(), target.memory);
  // A mark on each half's first row shows whether a paint drew that row again.
  auto mark = [&] { target.bytes[0] = target.bytes[3 * 32] = 0xEE; };
  mark();
  screen.pixels[5] = 9;  // the bottom row changes
  box.Paint(screen.Frame(), target.memory);
  EXPECT_EQ(target.bytes[0], 0xEE) << "the unchanged top row was drawn again";
  EXPECT_EQ(target.At(2, 3), ColourOf(9));
  EXPECT_EQ(target.At(3, 5), ColourOf(9));

  struct {
    const char* what;
    void (*change)(ScreenFrame&, Letterbox&);
  } wholes[] = {
      {"a palette entry changed", [](ScreenFrame& f, Letterbox&) { f.palette[3 * 200] = 1; }},
      {"Forget", [](ScreenFrame&, Letterbox& b) { b.Forget(); }},
  };
  for (const auto& w : wholes) {
    mark();
    ScreenFrame frame = screen.Frame();
    w.change(frame, box);
    box.Paint(frame, target.memory);
    EXPECT_EQ(target.At(0, 0), ColourOf(1)) << w.what;
    EXPECT_EQ(target.At(0, 3), ColourOf(5)) << w.what;
  }
}

TEST(WidenFrame, TheDacsSixBitsBecomeEightWithTheTopBitsRepeated) {
  uint8_t pixels[1] = {0};
  uint8_t dac[kPaletteBytes] = {};
  dac[0] = 63, dac[1] = 32, dac[2] = 1, dac[kPaletteBytes - 1] = 21;
  const ScreenFrame frame = WidenFrame(pixels, 1, 1, dac);
  EXPECT_EQ(frame.pixels, pixels);
  EXPECT_EQ(frame.palette[0], 255);
  EXPECT_EQ(frame.palette[1], 130);
  EXPECT_EQ(frame.palette[2], 4);
  EXPECT_EQ(frame.palette[3], 0);
  EXPECT_EQ(frame.palette[kPaletteBytes - 1], 85);
}

}  // namespace

}  // namespace hostkit
