#include "tunnelad/hosts/window/window_present.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tunnelad {

namespace {

constexpr uint32_t kUntouched = 0x12345678;

uint32_t Argb(uint8_t red, uint8_t green, uint8_t blue) {
  return 0xFF000000u | uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
}

// A window's pixel memory of width x height, bytesPerPixel a pixel, with rows padded past
// the width so that a wrong pitch shows.
struct Window {
  Window(int width, int height, int bytesPerPixel = 4)
      : canvas{nullptr, (width + 3) * bytesPerPixel, bytesPerPixel, width, height},
        memory(static_cast<size_t>(canvas.pitch) * height) {
    canvas.pixels = memory.data();
    Fill();
  }
  void Fill() {
    for (size_t i = 0; i + 4 <= memory.size(); i += 4) std::memcpy(&memory[i], &kUntouched, 4);
  }
  uint32_t At(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, &memory[static_cast<size_t>(y) * canvas.pitch + x * canvas.bytesPerPixel],
                canvas.bytesPerPixel);
    return v;
  }
  // Pixels, padding included, that no longer hold what Fill wrote.
  int Touched() const {
    Window fresh(canvas.width, canvas.height, canvas.bytesPerPixel);
    int n = 0;
    for (size_t i = 0; i < memory.size(); ++i) n += memory[i] != fresh.memory[i];
    return n / canvas.bytesPerPixel;
  }

  Canvas canvas;
  std::vector<uint8_t> memory;
};

// A screen of three colours in diagonal stripes, through a palette of three entries.
struct Screen {
  Screen() {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) pixels[y * kScreenWidth + x] = uint8_t((x + y) % 3);
    const uint8_t entries[3][3] = {{0, 0, 0}, {63, 0, 0}, {0, 21, 42}};
    std::memcpy(palette.data(), entries, sizeof entries);
  }
  int Paint(WindowPicture& picture, const Window& window) const {
    return picture.Paint(pixels.data(), palette.data(), window.canvas, Argb);
  }
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kScreenPixels);
  std::vector<uint8_t> palette = std::vector<uint8_t>(kPaletteEntries * 3);
};

// The colours of the three entries, each 6-bit component widened as the VGA's DAC shows it.
const uint32_t kColours[3] = {Argb(0, 0, 0), Argb(255, 0, 0), Argb(0, 85, 170)};

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// 700 x 480 holds the 640 x 480 picture from x = 30: two window columns a pixel across, and
// rows of 2 or 3 window rows (2.4 on average) down.
TEST(WindowPicture, FirstPaintDrawsTheWholePictureWithSharpPixelsBetweenTheBars) {
  Window window(700, 480);
  Screen screen;
  WindowPicture picture;
  EXPECT_FALSE(picture.Shown());
  ASSERT_EQ(screen.Paint(picture, window), 1);
  EXPECT_TRUE(picture.Shown());
  EXPECT_TRUE(SameRect(picture.Changed()[0], {30, 0, 640, 480}));
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 700; ++x) {
      const bool inside = x >= 30 && x < 670;
      // Window row y shows screen row y / 2.4; window column x, screen column (x - 30) / 2.
      const uint32_t want = inside ? kColours[((x - 30) / 2 + y * 5 / 12) % 3] : kUntouched;
      ASSERT_EQ(window.At(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(window.Touched(), 640 * 480) << "the bars and the rows' padding stay as they were";
}

TEST(WindowPicture, LaterPaintsDrawOnlyChangedPixelsAndSendTheirRows) {
  Window window(700, 480);
  Screen screen;
  WindowPicture picture;
  screen.Paint(picture, window);
  window.Fill();
  EXPECT_EQ(screen.Paint(picture, window), 0) << "nothing changed";
  EXPECT_EQ(window.Touched(), 0);

  // Two pixels of row 5 and one of row 6: one rectangle; one far below: another.
  for (int i : {5 * 320 + 10, 5 * 320 + 11, 6 * 320 + 12, 150 * 320 + 100})
    screen.pixels[i] = uint8_t((screen.pixels[i] + 1) % 3);
  ASSERT_EQ(screen.Paint(picture, window), 2);
  EXPECT_TRUE(SameRect(picture.Changed()[0], {50, 12, 6, 5}));
  EXPECT_TRUE(SameRect(picture.Changed()[1], {230, 360, 2, 3}));
  // Row 5 covers window rows 12-14, row 6 rows 15-16, row 150 rows 360-362: 2 x 3 x 2,
  // 1 x 2 x 2 and 1 x 3 x 2 window pixels.
  EXPECT_EQ(window.Touched(), 12 + 4 + 6);
  EXPECT_EQ(window.At(50, 12), kColours[screen.pixels[5 * 320 + 10]]);
  EXPECT_EQ(window.At(55, 16), kColours[screen.pixels[6 * 320 + 12]]);
}

TEST(WindowPicture, ANewPaletteOrAForgottenWindowIsDrawnWhole) {
  for (bool forget : {false, true}) {
    Window window(700, 480);
    Screen screen;
    WindowPicture picture;
    screen.Paint(picture, window);
    window.Fill();
    if (forget) {
      picture.Forget();
      EXPECT_FALSE(picture.Shown());
    } else {
      screen.palette[200 * 3] = 1;  // an entry no pixel shows
    }
    ASSERT_EQ(screen.Paint(picture, window), 1) << forget;
    EXPECT_TRUE(SameRect(picture.Changed()[0], {30, 0, 640, 480})) << forget;
    EXPECT_EQ(window.Touched(), 640 * 480) << forget;
  }
}

TEST(WindowPicture, ShallowerPixelsTakeTheColoursLowBytes) {
  Window window(320, 240, 2);  // the picture fills it: one column a pixel, 1.2 rows a row
  Screen screen;
  WindowPicture picture;
  screen.Paint(picture, window);
  EXPECT_EQ(window.At(1, 0), kColours[1] & 0xFFFF);
  EXPECT_EQ(window.At(2, 0), kColours[2] & 0xFFFF);
  EXPECT_EQ(window.At(319, 239), kColours[(319 + 199) % 3] & 0xFFFF);
  EXPECT_EQ(window.Touched(), 320 * 240);
}

}  // namespace

}  // namespace tunnelad
