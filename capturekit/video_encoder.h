// What the capture tools and their video encoder module share. The encoder, which needs
// FFmpeg's libraries, is a shared module of its own (ffmpeg_video.cpp), loaded only when a
// video is asked for (video_files.h), so that every other run starts without those libraries.
// Both sides are built from this header by the same compiler; the module's one entry point
// makes an encoder when the version it is asked for is its own.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "capturekit/indexed_picture.h"

namespace capturekit {

enum class VideoKind : uint8_t {
  kMp4,   // H.264, High profile, 4:2:0
  kWebm,  // VP9, profile 0, 4:2:0
};

// Frames a second as the exact fraction frames / seconds.
struct FrameRate {
  int frames = 0;
  int seconds = 1;
};

// The luma and chroma a colour becomes (BT.709, limited range, as the file is tagged).
struct Yuv {
  uint8_t y, cb, cr;
};
inline Yuv ToYuv(const uint8_t* rgb) {
  const double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double cb = (b - y) / 1.8556, cr = (r - y) / 1.5748;
  auto byte = [](double value) { return static_cast<uint8_t>(std::lround(value)); };
  return {byte(16 + 219 * y), byte(128 + 224 * cb), byte(128 + 224 * cr)};
}

// One video file being written; VideoWriter (video_files.h) says what each call does.
class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  virtual bool Begin(std::FILE* out, VideoKind kind, int width, int height, ImageScale scale,
                     FrameRate rate) = 0;
  virtual bool AddFrame(const uint8_t* pixels, const uint8_t* palette) = 0;
  virtual bool Finish() = 0;
  virtual const std::string& Error() const = 0;
  virtual int WriteError() const = 0;
};

// The module's entry point, by this name: a new encoder (the caller deletes it), or null when
// version is not kVideoEncoderVersion.
constexpr int kVideoEncoderVersion = 1;
constexpr const char* kVideoEncoderEntry = "capturekit_new_video_encoder";
using NewVideoEncoder = VideoEncoder* (*)(int version);

}  // namespace capturekit
