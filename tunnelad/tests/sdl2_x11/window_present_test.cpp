#include "tunnelad/hosts/sdl2_x11/window_present.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "hostkit/picture_fit.h"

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

// Window pixels drawn at the last paint that none of its rectangles sends: each would stay
// stale on the display.
int Unsent(const Window& window, const WindowPicture& picture, int count) {
  int unsent = 0;
  for (int y = 0; y < window.canvas.height; ++y)
    for (int x = 0; x < window.canvas.width; ++x) {
      if (window.At(x, y) == kUntouched) continue;
      bool sent = false;
      for (int i = 0; i < count && !sent; ++i) {
        const SDL_Rect& r = picture.Changed()[i];
        sent = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      }
      unsent += !sent;
    }
  return unsent;
}

// In the 700 x 480 window a screen column is 2 window columns from x = 30; screen row 5 is
// window rows 12-14, row 6 rows 15-16, row 7 rows 17-19, row 150 rows 360-362.
TEST(WindowPicture, LaterPaintsSendTheRunsOfChangedPixelsNotTheirBoundingBox) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // screen (column, row)
    std::vector<SDL_Rect> sent;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"two neighbours", {{10, 5}, {11, 5}}, {{50, 12, 4, 3}}},
      {"two unchanged between: joined", {{10, 5}, {13, 5}}, {{50, 12, 8, 3}}},
      {"eleven unchanged between: joined", {{10, 5}, {22, 5}}, {{50, 12, 26, 3}}},
      {"twelve unchanged between: apart", {{10, 5}, {23, 5}}, {{50, 12, 2, 3}, {76, 12, 2, 3}}},
      {"both ends of a row", {{0, 5}, {319, 5}}, {{30, 12, 2, 3}, {668, 12, 2, 3}}},
      {"a column in two rows: one rectangle",
       {{10, 5}, {11, 5}, {10, 6}, {11, 6}},
       {{50, 12, 4, 5}}},
      {"rows apart in the columns", {{10, 5}, {10, 7}}, {{50, 12, 2, 3}, {50, 17, 2, 3}}},
      {"a row below, wider", {{10, 5}, {10, 6}, {11, 6}}, {{50, 12, 2, 3}, {50, 15, 4, 2}}},
      {"a dot per row, diagonally", {{10, 5}, {11, 6}}, {{50, 12, 2, 3}, {52, 15, 2, 2}}},
      {"far apart", {{10, 5}, {100, 150}}, {{50, 12, 2, 3}, {230, 360, 2, 3}}},
  };
  for (const Case& c : cases) {
    Window window(700, 480);
    Screen screen;
    WindowPicture picture;
    screen.Paint(picture, window);
    window.Fill();
    for (auto [x, y] : c.changed) {
      uint8_t& pixel = screen.pixels[y * kScreenWidth + x];
      pixel = uint8_t((pixel + 1) % 3);
    }
    const int count = screen.Paint(picture, window);
    ASSERT_EQ(count, static_cast<int>(c.sent.size())) << c.what;
    for (int i = 0; i < count; ++i)
      EXPECT_TRUE(SameRect(picture.Changed()[i], c.sent[i])) << c.what << " #" << i;
    int area = 0;
    for (auto [x, y] : c.changed) {
      const int rows = ScaledStart(y + 1, 480, kScreenHeight) - ScaledStart(y, 480, kScreenHeight);
      area += 2 * rows;
      EXPECT_EQ(window.At(30 + 2 * x, ScaledStart(y, 480, kScreenHeight)),
                kColours[screen.pixels[y * kScreenWidth + x]])
          << c.what;
    }
    EXPECT_EQ(window.Touched(), area) << c.what << ": only the changed pixels are drawn";
  }
}

// Changes in every row, too many runs to send each: no drawn pixel is left unsent, and the
// rectangles stay within the picture.
TEST(WindowPicture, ARowOfManyRunsIsStillSentWhole) {
  for (int step : {13, 14, 17}) {
    Window window(700, 480);
    Screen screen;
    WindowPicture picture;
    screen.Paint(picture, window);
    window.Fill();
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = y % step; x < kScreenWidth; x += step) {
        uint8_t& pixel = screen.pixels[y * kScreenWidth + x];
        pixel = uint8_t((pixel + 1) % 3);
      }
    const int count = screen.Paint(picture, window);
    EXPECT_EQ(Unsent(window, picture, count), 0) << step;
    for (int i = 0; i < count; ++i) {
      const SDL_Rect& r = picture.Changed()[i];
      EXPECT_TRUE(r.x >= 30 && r.x + r.w <= 670 && r.y >= 0 && r.y + r.h <= 480 && r.w > 0 &&
                  r.h > 0)
          << step << " #" << i;
    }
  }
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

// A display that keeps no pixels of its own has each rectangle's pixels written when it is
// sent: they must be what a canvas painted in full holds, the bars black, at any size (bars
// at the sides or above and below, rows and columns of one, two or three window pixels, a
// height under 200 that leaves rows out), at the first paint and after a change.
TEST(WindowPicture, DrawWritesWhatACanvasHoldsAtAnySize) {
  const std::pair<int, int> sizes[] = {{960, 720}, {700, 480}, {1280, 1024}, {1000, 601},
                                       {333, 181}, {64, 64},   {641, 1}};
  for (auto [width, height] : sizes) {
    Window window(width, height);
    Screen screen;
    WindowPicture painted, drawn;
    // Whatever lies outside the picture, Draw writes black there.
    const PictureRect fit = FitPicture(width, height);
    const auto expected = [&](int x, int y) {
      const bool inside =
          x >= fit.x && x < fit.x + fit.width && y >= fit.y && y < fit.y + fit.height;
      return inside ? window.At(x, y) : 0u;
    };
    const auto check = [&](const SDL_Rect& rect, const char* when) {
      std::vector<uint32_t> out(static_cast<size_t>(rect.w) * rect.h, kUntouched);
      drawn.Draw(rect, reinterpret_cast<uint8_t*>(out.data()), rect.w * 4);
      int wrong = 0;
      for (int y = 0; y < rect.h; ++y)
        for (int x = 0; x < rect.w; ++x)
          wrong += out[static_cast<size_t>(y) * rect.w + x] != expected(rect.x + x, rect.y + y);
      EXPECT_EQ(wrong, 0) << width << "x" << height << " " << when << " at " << rect.x << ","
                          << rect.y << " " << rect.w << "x" << rect.h;
    };
    screen.Paint(painted, window);
    drawn.Paint(screen.pixels.data(), screen.palette.data(), Canvas{nullptr, 0, 4, width, height},
                Argb);
    check({0, 0, width, height}, "first");
    for (int i = 0; i < 40; ++i) {
      uint8_t& pixel =
          screen.pixels[(i * 37 % kScreenHeight) * kScreenWidth + i * 53 % kScreenWidth];
      pixel = uint8_t((pixel + 1) % 3);
    }
    screen.Paint(painted, window);
    const int count = drawn.Paint(screen.pixels.data(), screen.palette.data(),
                                  Canvas{nullptr, 0, 4, width, height}, Argb);
    for (int i = 0; i < count; ++i) check(drawn.Changed()[i], "changed");
    check({0, 0, width, height}, "after");
  }
}

}  // namespace

}  // namespace tunnelad
