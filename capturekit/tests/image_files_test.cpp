// The GIF writer: whatever it does to make the file small (merged colours, a table ordered by
// use, short codes, unchanged pixels sent either way), the file must show exactly the frames
// given, with their delays. The fixtures are the cases that take other roads through it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "capturekit/gif_files.h"
#include "capturekit/tests/gif_decode.h"
#include "capturekit/tests/temp_folder.h"

namespace capturekit {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Frame {
  Bytes pixels;
  Bytes palette;  // 768 bytes
  uint16_t delay;
};

// What the frame looks like, each pixel scale.width x scale.height.
// (Written through pointers: a test's frames run to 16 MB, and in the sanitizer's unoptimised
// build a call of a vector's members for every pixel takes seconds.)
RgbImage Shown(const Frame& frame, int width, int height, ImageScale scale) {
  RgbImage image{width * scale.width, height * scale.height, {}};
  image.rgb.resize(size_t{3} * image.width * image.height);
  uint8_t* out = image.rgb.data();
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = frame.pixels.data() + (y / scale.height) * width;
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* colour = frame.palette.data() + 3 * row[x / scale.width];
      out = std::copy(colour, colour + 3, out);
    }
  }
  return image;
}

// A palette of grey steps, entry i (i, i, i), with entries 200..255 all black like the VGA's
// top entries, so that several indices share one colour.
Bytes Greys() {
  Bytes palette(kPaletteBytes);
  for (int i = 0; i < kPaletteColours; ++i)
    for (int c = 0; c < 3; ++c) palette[3 * i + c] = static_cast<uint8_t>(i < 200 ? i : 0);
  return palette;
}

class GifAnimationTest : public TempFolderTest {
 protected:
  // Writes the frames and checks that the file shows each of them with its delay.
  void ExpectShownExactly(const std::vector<Frame>& frames, int width, int height,
                          ImageScale scale) {
    const fs::path path = dir_ / "out.gif";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    GifAnimation gif;
    ASSERT_TRUE(gif.Begin(out, width, height, frames[0].palette.data(), scale, true));
    for (const Frame& frame : frames)
      ASSERT_TRUE(gif.AddFrame(frame.pixels.data(), frame.palette.data(), frame.delay));
    EXPECT_EQ(gif.Frames(), static_cast<int>(frames.size()));
    ASSERT_TRUE(gif.Finish());
    ASSERT_EQ(std::fclose(out), 0);

    const GifMovie movie = DecodeGif(path);
    ASSERT_TRUE(movie.ok);
    ASSERT_EQ(movie.frames.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      EXPECT_EQ(movie.delays[i], frames[i].delay);
      EXPECT_TRUE(movie.frames[i] == Shown(frames[i], width, height, scale));
    }
  }
};

// Frames of every kind, kEveryKindSide square.
constexpr int kEveryKindSide = 16;
std::vector<Frame> EveryKindOfFrame() {
  constexpr int kSide = kEveryKindSide;
  const Bytes greys = Greys();
  std::vector<Frame> frames;
  auto add = [&](const Bytes& pixels, const Bytes& palette, uint16_t delay) {
    frames.push_back({pixels, palette, delay});
  };
  // Black through index 0 and through 255, which show the same, and a few greys.
  Bytes pixels(kSide * kSide, 0);
  for (int i = 0; i < kSide * kSide; i += 3) pixels[i] = 255;
  pixels[17] = 50;
  pixels[100] = 199;
  add(pixels, greys, 4);
  // One dot moves, one index turns into another of the same colour: only the dot changed.
  pixels[17] = 0;
  pixels[18] = 50;
  pixels[3] = 0;
  add(pixels, greys, 5);
  // Nothing changed at all.
  add(pixels, greys, 4);
  // A colour the file's table has not got (entry 7 made red): the frame carries its own.
  Bytes reddened = greys;
  reddened[3 * 7] = 255;
  reddened[3 * 7 + 1] = reddened[3 * 7 + 2] = 0;
  pixels[40] = 7;
  pixels[41] = 120;
  add(pixels, reddened, 4);
  // Every one of 256 distinct colours at once, so no index is free to be transparent.
  Bytes rainbow(kPaletteBytes);
  for (int i = 0; i < kPaletteColours; ++i) {
    rainbow[3 * i] = static_cast<uint8_t>(i);
    rainbow[3 * i + 1] = static_cast<uint8_t>(255 - i);
    rainbow[3 * i + 2] = 77;
  }
  Bytes all(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) all[i] = static_cast<uint8_t>(i);
  add(all, rainbow, 5);
  // The same colours in another order, and back to the greys.
  for (int i = 0; i < kSide * kSide; ++i) all[i] = static_cast<uint8_t>(255 - i);
  add(all, rainbow, 4);
  add(pixels, greys, 4);
  // A long delay, as a still frame at the end has.
  pixels[200] = 180;
  add(pixels, greys, 65535);
  return frames;
}

TEST_F(GifAnimationTest, EveryKindOfFrameIsShownExactly) {
  const std::vector<Frame> frames = EveryKindOfFrame();
  for (ImageScale scale : {ImageScale{1, 1}, ImageScale{5, 6}, ImageScale{3, 1}}) {
    SCOPED_TRACE(std::to_string(scale.width) + "x" + std::to_string(scale.height));
    ExpectShownExactly(frames, kEveryKindSide, kEveryKindSide, scale);
  }
}

// The first frames wait for the file's colour table until they hold 16 MB of pixels; these
// kPastHeldSide square frames pass that at the 17th, and colours first used after it come from
// the rest of the first palette or, for a new one, from a table of the frame's own.
constexpr int kPastHeldSide = 1024;
std::vector<Frame> FramesPastTheHeldOnes() {
  constexpr int kSide = kPastHeldSide;
  const Bytes greys = Greys();
  std::vector<Frame> frames;
  Bytes pixels(kSide * kSide, 0);
  for (int f = 0; f < 20; ++f) {
    for (int dot = 0; dot < 64; ++dot)
      pixels[(dot * 16411 + f * 977) % (kSide * kSide)] = static_cast<uint8_t>(1 + (dot + f) % 9);
    frames.push_back({pixels, greys, 3});
  }
  frames[18].pixels[5000] = 150;
  frames[19].pixels = frames[18].pixels;
  frames[19].palette[3 * 9] = 250;  // 9 turns from grey to a yellow no table holds yet
  frames[19].palette[3 * 9 + 1] = 250;
  return frames;
}

TEST_F(GifAnimationTest, FramesAfterTheTableIsFixedAreShownExactly) {
  ExpectShownExactly(FramesPastTheHeldOnes(), kPastHeldSide, kPastHeldSide, {1, 1});
}

// Noise fills the code table many times over, and a band of stripes between its bands codes
// better after a clear: the coder both goes on with a full table and clears it. The second
// frame changes some of the pixels, so that those choices meet transparency too.
constexpr int kNoiseWidth = 240, kNoiseHeight = 180;
std::vector<Frame> NoiseOutgrowingTheTable() {
  constexpr int kWidth = kNoiseWidth, kHeight = kNoiseHeight;
  const Bytes greys = Greys();
  uint32_t random = 12345;
  auto next = [&random] { return (random = random * 1103515245 + 12345) >> 16; };
  Bytes pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels[y * kWidth + x] = static_cast<uint8_t>(y / 60 == 1 ? 20 + x / 3 % 4 : 1 + next() % 8);
  std::vector<Frame> frames = {{pixels, greys, 4}};
  for (int i = 0; i < kWidth * kHeight; i += 1 + static_cast<int>(next() % 5))
    pixels[i] = static_cast<uint8_t>(1 + next() % 12);
  frames.push_back({pixels, greys, 5});
  return frames;
}

TEST_F(GifAnimationTest, PicturesThatOutgrowTheCodeTableAreShownExactly) {
  const std::vector<Frame> frames = NoiseOutgrowingTheTable();
  for (ImageScale scale : {ImageScale{1, 1}, ImageScale{5, 6}}) {
    SCOPED_TRACE(std::to_string(scale.width) + "x" + std::to_string(scale.height));
    ExpectShownExactly(frames, kNoiseWidth, kNoiseHeight, scale);
  }
}

// The file's bytes with the frames coded by threads coders at once.
Bytes GifBytes(const std::vector<Frame>& frames, int width, int height, ImageScale scale,
               int threads) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  GifAnimation gif;
  gif.SetThreads(threads);
  bool ok = gif.Begin(out, width, height, frames[0].palette.data(), scale, frames.size() > 1);
  for (const Frame& frame : frames)
    ok = ok && gif.AddFrame(frame.pixels.data(), frame.palette.data(), frame.delay);
  ok = ok && gif.Finish();
  std::fclose(out);
  Bytes bytes(data, data + size);
  std::free(data);
  EXPECT_TRUE(ok);
  return bytes;
}

// Coders on several threads write the bytes one coder writes: for runs shorter and longer than
// the queue of frames in hand, frames held and frames after them, and every scale's images.
TEST(GifAnimation, ParallelCodersWriteTheSerialCodersBytes) {
  struct Run {
    const char* name;
    std::vector<Frame> frames;
    int width, height;
  };
  // A run longer than any queue of frames in hand: every kind of frame over and over.
  const std::vector<Frame> everyKind = EveryKindOfFrame();
  std::vector<Frame> repeated;
  for (size_t i = 0; i < 300; ++i) repeated.push_back(everyKind[i * 5 % everyKind.size()]);
  const std::vector<Frame> noise = NoiseOutgrowingTheTable();
  const Run runs[] = {
      {"every kind", everyKind, kEveryKindSide, kEveryKindSide},
      {"every kind repeated", repeated, kEveryKindSide, kEveryKindSide},
      {"past the held frames", FramesPastTheHeldOnes(), kPastHeldSide, kPastHeldSide},
      {"noise", noise, kNoiseWidth, kNoiseHeight},
      {"one frame", {noise[0]}, kNoiseWidth, kNoiseHeight},
  };
  for (const Run& run : runs) {
    for (ImageScale scale : {ImageScale{1, 1}, ImageScale{5, 6}, ImageScale{2, 1}}) {
      // The big frames at 1 x 1 only: 5 x 6 of them is 600 MB of pixels.
      if (run.width > 256 && scale.width > 1) continue;
      const Bytes serial = GifBytes(run.frames, run.width, run.height, scale, 1);
      for (int threads : {2, 3, 8}) {
        if (run.width > 256 && threads != 3) continue;  // seconds each under the sanitizers
        SCOPED_TRACE(std::string(run.name) + " at " + std::to_string(scale.width) + "x" +
                     std::to_string(scale.height) + " on " + std::to_string(threads) + " threads");
        EXPECT_TRUE(GifBytes(run.frames, run.width, run.height, scale, threads) == serial);
      }
    }
  }
}

TEST(GifAnimation, AFullDiskIsReported) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  const Bytes greys = Greys();
  const Bytes pixels(64 * 64, 3);
  GifAnimation gif;
  ASSERT_TRUE(gif.Begin(full, 64, 64, greys.data(), {1, 1}, false));
  ASSERT_TRUE(gif.AddFrame(pixels.data(), greys.data(), 0));
  errno = 0;
  EXPECT_FALSE(gif.Finish());
  EXPECT_EQ(errno, ENOSPC);
  std::fclose(full);
}

}  // namespace
}  // namespace capturekit
