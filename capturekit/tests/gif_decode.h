// Reads an animated GIF back with giflib as a viewer shows it, each frame composed onto the
// ones before, for the tests of the GIF writer and of the capture tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture as red, green, blue bytes, row by row.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  bool operator==(const RgbImage&) const = default;
};

struct GifMovie {
  std::vector<RgbImage> frames;
  std::vector<int> delays;  // hundredths
  bool loops = false;       // an application extension (the loop count) is there
  bool ok = false;          // false for a file giflib refuses or one that leaves its screen
};

GifMovie DecodeGif(const std::string& path);
