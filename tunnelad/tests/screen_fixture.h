// A fresh machine in graphics mode on the headless host, for tests of single operations.
#pragma once

#include <gtest/gtest.h>

#include "tunnelad/display.h"
#include "tunnelad/hosts/headless/headless_host.h"

namespace tunnelad {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDisplay(host);
    ASSERT_TRUE(EnterGraphicsMode());
  }

  // Pixels of a rectangle (corners included) that hold the given index.
  static int CountPixels(int x1, int y1, int x2, int y2, int index) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += GetPixel(int16_t(x), int16_t(y)) == index;
    return n;
  }

  HeadlessHost host;
};

}  // namespace tunnelad
