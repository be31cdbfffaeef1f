// The video writer: files decoded back with FFmpeg's libraries hold every frame, at the exact
// rate, the size of the scaled screen, and single dots of every kind of colour in their colour;
// seekable files have their index first, pipes get a fragmented MP4, a full disk is reported.
#include "capturekit/video_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "capturekit/tests/temp_folder.h"
#include "capturekit/tests/video_decode.h"

namespace capturekit {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 32, kHeight = 20;
constexpr ImageScale kScale = {5, 6};
constexpr FrameRate kRate = {11681, 500};
constexpr int kFrames = 12;
// How far a decoded dot may be from its colour, of the 219 steps of luma and 224 of chroma;
// a dot lost in the black around it would be off by tens.
constexpr int kLumaTolerance = 6;
constexpr int kChromaTolerance = 12;

// A palette of black, dim and bright blues as the tunnel draws, and pure and mixed colours.
std::vector<uint8_t> Palette() {
  std::vector<uint8_t> palette(kPaletteBytes, 0);
  const uint8_t colours[][3] = {{0, 0, 0},       {0, 0, 16},   {65, 65, 130},  {130, 130, 255},
                                {255, 255, 255}, {255, 0, 0},  {0, 255, 0},    {0, 0, 255},
                                {255, 255, 85},  {170, 85, 0}, {85, 255, 255}, {255, 85, 255}};
  for (size_t i = 0; i < std::size(colours); ++i)
    for (int c = 0; c < 3; ++c) palette[3 * i + c] = colours[i][c];
  return palette;
}
constexpr int kColours = 12;

// Frame f: black with one dot of each colour but black, moving one pixel right a frame on
// its own row, and a dot that stays put.
std::vector<uint8_t> Frame(int f) {
  std::vector<uint8_t> pixels(kWidth * kHeight, 0);
  for (int colour = 1; colour < kColours; ++colour)
    pixels[(colour + 4) * kWidth + (colour * 3 + f) % kWidth] = static_cast<uint8_t>(colour);
  pixels[2 * kWidth + 2] = 3;
  return pixels;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool Write(std::FILE* out, VideoKind kind, int frames = kFrames) {
  VideoWriter writer;
  const std::vector<uint8_t> palette = Palette();
  if (!writer.Begin(out, kind, kWidth, kHeight, kScale, kRate)) return false;
  for (int f = 0; f < frames; ++f)
    if (!writer.AddFrame(Frame(f).data(), palette.data())) return false;
  return writer.Finish();
}

// The largest difference between the decoded frame and what the frame's colours should be, at
// the middle of each screen pixel's block, luma and chroma apart.
struct Error {
  int luma = 0, chroma = 0;
};
Error CompareToFrame(const DecodedFrame& decoded, const std::vector<uint8_t>& pixels) {
  const std::vector<uint8_t> palette = Palette();
  const int width = kWidth * kScale.width;
  Error worst;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const VideoWriter::Yuv want = VideoWriter::ToYuv(&palette[3 * pixels[y * kWidth + x]]);
      // The middle of a 5 x 6 block, and a chroma sample whose 2 x 2 lies wholly inside it.
      const int cx = x * kScale.width + 2, cy = y * kScale.height + 2;
      const int chroma = (cy / 2) * (width / 2) + cx / 2;
      worst.luma = std::max(worst.luma, std::abs(decoded.y[cy * width + cx] - want.y));
      worst.chroma = std::max({worst.chroma, std::abs(decoded.cb[chroma] - want.cb),
                               std::abs(decoded.cr[chroma] - want.cr)});
    }
  }
  return worst;
}

class VideoFilesTest : public TempFolderTest {};

TEST(VideoKind, TheExtensionChoosesTheContainerAndOthersAreNone) {
  struct Case {
    const char* path;
    std::optional<VideoKind> kind;
  } cases[] = {
      {"out.mp4", VideoKind::kMp4}, {"OUT.MP4", VideoKind::kMp4}, {"a/b.webm", VideoKind::kWebm},
      {"x.WebM", VideoKind::kWebm}, {"x.mkv", std::nullopt},      {"x.mp4.gif", std::nullopt},
      {"mp4", std::nullopt},        {"x.webmx", std::nullopt},    {"", std::nullopt},
      {"-", VideoKind::kMp4},
  };
  for (const Case& c : cases) EXPECT_EQ(VideoKindFor(c.path), c.kind) << c.path;
}

TEST_F(VideoFilesTest, DecodedFramesHoldEveryDotInItsColourAtTheExactRate) {
  struct Case {
    VideoKind kind;
    const char* name;
    const char* codec;
  } cases[] = {{VideoKind::kMp4, "dots.mp4", "h264"}, {VideoKind::kWebm, "dots.webm", "vp9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / c.name;
    std::FILE* out = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(Write(out, c.kind));
    ASSERT_EQ(std::fclose(out), 0);

    const DecodedVideo video = DecodeVideo(path, {0, 5, -1});
    ASSERT_TRUE(video.ok) << video.problem;
    EXPECT_EQ(video.codec, c.codec);
    EXPECT_EQ(video.pixelFormat, "yuv420p");
    EXPECT_TRUE(video.bt709Limited);
    EXPECT_EQ(video.width, kWidth * kScale.width);
    EXPECT_EQ(video.height, kHeight * kScale.height);
    EXPECT_EQ(video.frames, kFrames);
    EXPECT_EQ(video.rateFrames, kRate.frames);
    EXPECT_EQ(video.rateSeconds, kRate.seconds);
    EXPECT_EQ(video.baseFrames, kRate.frames);
    EXPECT_EQ(video.baseSeconds, kRate.seconds);
    // Each frame starts at its own moment, f periods in, to the time base's precision.
    ASSERT_EQ(video.timestamps.size(), size_t{kFrames});
    for (int f = 0; f < kFrames; ++f) {
      const double want = f * double(kRate.seconds) / kRate.frames;
      const double got = double(video.timestamps[f] - video.timestamps[0]) *
                         video.timeBaseNumerator / video.timeBaseDenominator;
      EXPECT_NEAR(got, want, 0.0006) << "frame " << f;
    }
    ASSERT_EQ(video.kept.size(), 3u);
    for (const DecodedFrame& frame : video.kept) {
      SCOPED_TRACE("frame " + std::to_string(frame.index));
      const Error error = CompareToFrame(frame, Frame(frame.index));
      EXPECT_LE(error.luma, kLumaTolerance);
      EXPECT_LE(error.chroma, kChromaTolerance);
    }
  }
}

TEST_F(VideoFilesTest, AFileHasItsIndexFirstAndAPipeGetsAFragmentedMp4) {
  // A file open for reading too: the whole index ("moov") before the frames ("mdat"); open
  // for writing only, after them, as the index cannot be moved without reading the frames back.
  struct Case {
    const char* mode;
    bool indexFirst;
  } cases[] = {{"w+b", true}, {"wb", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const fs::path file = dir_ / "file.mp4";
    std::FILE* out = std::fopen(file.c_str(), c.mode);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(Write(out, VideoKind::kMp4));
    ASSERT_EQ(std::fclose(out), 0);
    const std::vector<uint8_t> bytes = ReadBytes(file);
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_NE(text.find("moov"), std::string::npos);
    EXPECT_EQ(text.find("moov") < text.find("mdat"), c.indexFirst);
    const DecodedVideo video = DecodeVideo(file, {-1});
    ASSERT_TRUE(video.ok) << video.problem;
    EXPECT_EQ(video.frames, kFrames);
    ASSERT_EQ(video.kept.size(), 1u);
    EXPECT_LE(CompareToFrame(video.kept[0], Frame(kFrames - 1)).luma, kLumaTolerance);
  }

  // A pipe cannot go back: fragments ("moof") follow an empty index, and it still decodes.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const fs::path piped = dir_ / "piped.mp4";
  std::thread reader([&ends, &piped] {
    std::ofstream to(piped, std::ios::binary);
    char buffer[4096];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) to.write(buffer, got);
    close(ends[0]);
  });
  std::FILE* pipeOut = fdopen(ends[1], "wb");
  ASSERT_NE(pipeOut, nullptr);
  const bool written = Write(pipeOut, VideoKind::kMp4);
  std::fclose(pipeOut);
  reader.join();
  ASSERT_TRUE(written);
  const std::vector<uint8_t> pipedBytes = ReadBytes(piped);
  EXPECT_NE(std::string(pipedBytes.begin(), pipedBytes.end()).find("moof"), std::string::npos);
  const DecodedVideo video = DecodeVideo(piped, {});
  ASSERT_TRUE(video.ok) << video.problem;
  EXPECT_EQ(video.frames, kFrames);
}

TEST_F(VideoFilesTest, AFullDiskAndAnOddSizeAreReportedAsFailures) {
  // Dots fill less than the stream's buffer, so the first write is the end's (as an MP4's to
  // a device always is: it is fragmented at key frames); a WebM of noise fills it within a few
  // frames, so a write fails on the encoder's thread during the run and a later frame reports
  // it. Either way errno and WriteError say why.
  struct Case {
    VideoKind kind;
    bool noise;
  } cases[] = {{VideoKind::kMp4, false}, {VideoKind::kWebm, false}, {VideoKind::kWebm, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind == VideoKind::kMp4 ? "mp4" : "webm") +
                 (c.noise ? ", noise" : ", dots"));
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    VideoWriter writer;
    const std::vector<uint8_t> palette = Palette();
    const int frames = c.noise ? 200 : kFrames;
    std::srand(1);
    int added = 0;
    bool written = writer.Begin(full, c.kind, kWidth, kHeight, kScale, kRate);
    for (int f = 0; written && f < frames; ++f) {
      std::vector<uint8_t> pixels = Frame(f);
      if (c.noise)
        for (uint8_t& pixel : pixels) pixel = static_cast<uint8_t>(std::rand() % kColours);
      written = writer.AddFrame(pixels.data(), palette.data());
      added += written ? 1 : 0;
    }
    written = written && writer.Finish();
    const int failedWith = errno;
    std::fclose(full);
    EXPECT_FALSE(written);
    if (c.noise) {
      EXPECT_LT(added, frames);
    }
    EXPECT_EQ(failedWith, ENOSPC);
    EXPECT_EQ(writer.WriteError(), ENOSPC);
    EXPECT_NE(writer.Error().find("space"), std::string::npos) << writer.Error();
  }
  // 4:2:0 needs an even picture: 32 x 20 at 3 x 1 is 96 x 20, at 1 x 1 of 33 wide it is not.
  VideoWriter odd;
  std::FILE* out = std::fopen((dir_ / "odd.mp4").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(odd.Begin(out, VideoKind::kMp4, 33, 20, {1, 1}, kRate));
  EXPECT_NE(odd.Error().find("even"), std::string::npos) << odd.Error();
  std::fclose(out);
}

TEST_F(VideoFilesTest, AWriterLeftUnfinishedEndsWithFramesStillToEncode) {
  // The frames given are converted and queued for the encoder's thread; a writer dropped then,
  // as a failed run drops it, stops that thread and frees every frame (the sanitizer tree
  // checks the leaks) without finishing the file.
  for (VideoKind kind : {VideoKind::kMp4, VideoKind::kWebm}) {
    const fs::path path = dir_ / "unfinished.mp4";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    {
      VideoWriter writer;
      const std::vector<uint8_t> palette = Palette();
      ASSERT_TRUE(writer.Begin(out, kind, kWidth, kHeight, kScale, kRate));
      for (int f = 0; f < kFrames; ++f)
        ASSERT_TRUE(writer.AddFrame(Frame(f).data(), palette.data()));
    }
    ASSERT_EQ(std::fclose(out), 0);
    // An MP4 to a file open for writing only gets its index at the end, which never came.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    if (kind == VideoKind::kMp4) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("moov"), std::string::npos);
    }
  }
}

TEST_F(VideoFilesTest, TheSameFramesMakeTheSameBytes) {
  // The frames reach the encoder from a thread of its own, in the order they were given and
  // each as it was when given, though the caller's buffer is drawn over at once.
  for (const char* name : {"a.mp4", "b.mp4"}) {
    std::FILE* out = std::fopen((dir_ / name).c_str(), "w+b");
    ASSERT_NE(out, nullptr);
    VideoWriter writer;
    const std::vector<uint8_t> palette = Palette();
    ASSERT_TRUE(writer.Begin(out, VideoKind::kMp4, kWidth, kHeight, kScale, kRate));
    std::vector<uint8_t> screen;
    for (int f = 0; f < kFrames; ++f) {
      screen = Frame(f);
      ASSERT_TRUE(writer.AddFrame(screen.data(), palette.data()));
      std::fill(screen.begin(), screen.end(), uint8_t{4});
    }
    ASSERT_TRUE(writer.Finish());
    ASSERT_EQ(std::fclose(out), 0);
  }
  EXPECT_EQ(ReadBytes(dir_ / "a.mp4"), ReadBytes(dir_ / "b.mp4"));
  const DecodedVideo video = DecodeVideo(dir_ / "a.mp4", {0, kFrames - 1});
  ASSERT_TRUE(video.ok) << video.problem;
  for (const DecodedFrame& frame : video.kept)
    EXPECT_LE(CompareToFrame(frame, Frame(frame.index)).luma, kLumaTolerance) << frame.index;
}

}  // namespace
}  // namespace capturekit
