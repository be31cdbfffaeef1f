#include "hostkit/picture_fit.h"

#include <gtest/gtest.h>

namespace hostkit {

namespace {

TEST(FitPicture, LargestCentredFourByThree) {
  const struct {
    int width, height;
    PictureRect expected;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}},
      {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
      {1000, 500, {167, 0, 666, 500}},
      {800, 1000, {0, 200, 800, 600}},  // bars above and below
      {321, 240, {0, 0, 320, 240}},     // an odd pixel spare: bar of 1 on the right
      {1, 1, {0, 0, 1, 0}},
      {0, 720, {}},
      {960, -1, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitPicture(c.width, c.height), c.expected) << c.width << " x " << c.height;
  }
}

TEST(ScaledStart, EverySourcePixelGetsItsShareAndTheLineIsCovered) {
  const struct {
    int size, source, minRun, maxRun;
  } cases[] = {
      {960, 320, 3, 3},  // 3x across
      {720, 200, 3, 4},  // 3.6x down: runs of 3 and 4
      {666, 320, 2, 3}, {320, 320, 1, 1},
      {100, 200, 0, 1},  // smaller than the screen: every other row shows
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScaledStart(0, c.size, c.source), 0);
    EXPECT_EQ(ScaledStart(c.source, c.size, c.source), c.size);
    for (int i = 0; i < c.source; ++i) {
      int run = ScaledStart(i + 1, c.size, c.source) - ScaledStart(i, c.size, c.source);
      EXPECT_GE(run, c.minRun) << c.size << "/" << c.source << " at " << i;
      EXPECT_LE(run, c.maxRun) << c.size << "/" << c.source << " at " << i;
    }
    // Nearest-neighbour: window pixel x shows source pixel x * source / size.
    for (int x = 0; x < c.size; ++x) {
      int i = x * c.source / c.size;
      EXPECT_EQ(SourcePixel(x, c.size, c.source), i) << c.size << "/" << c.source << " at " << x;
      EXPECT_LE(ScaledStart(i, c.size, c.source), x) << c.size << "/" << c.source << " at " << x;
      EXPECT_GT(ScaledStart(i + 1, c.size, c.source), x)
          << c.size << "/" << c.source << " at " << x;
    }
  }
}

}  // namespace

}  // namespace hostkit
