// Reads a video file back with FFmpeg's libraries, for the tests of the video writer and of
// the capture tool: what the container says (codec, size, rate), how many frames it holds, and
// the 4:2:0 planes of the frames asked for.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct DecodedFrame {
  int index = -1;
  std::vector<uint8_t> y, cb, cr;  // width x height, and half that each way
};

struct DecodedVideo {
  bool ok = false;
  std::string problem;  // why not ok
  std::string container, codec, pixelFormat;
  int width = 0, height = 0;
  int rateFrames = 0, rateSeconds = 0;  // the stream's average frame rate, reduced
  int baseFrames = 0, baseSeconds = 0;  // its real base rate, reduced
  int frames = 0;                       // decoded
  std::vector<int64_t> timestamps;      // of every frame, in the stream's time base
  int timeBaseNumerator = 0, timeBaseDenominator = 0;
  bool bt709Limited = false;       // tagged BT.709 colours in the limited range
  std::vector<DecodedFrame> kept;  // those asked for, in order
};

// Decodes the whole file; keep names the frames, counted from 0, whose planes to keep (-1 for
// the last).
DecodedVideo DecodeVideo(const std::string& path, const std::set<int>& keep);
