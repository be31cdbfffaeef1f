// tunnelad-capture's videos decoded back with FFmpeg's libraries: a frame for every pass at the
// VGA's rate with the raw frame's dots, at any scale, and the video alone refused when the
// encoder module is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capturekit/tests/video_decode.h"
#include "capturekit/video_files.h"
#include "tunnelad/tests/capture/capture_cli_fixture.h"

namespace tunnelad {

namespace {

namespace fs = std::filesystem;

// The largest difference between a decoded 4:2:0 frame and the raw frame's colours, at the
// middle of each screen pixel's block (and a chroma sample wholly inside it), luma and chroma
// apart.
// What the codecs may change, of the 219 steps of luma and 224 of chroma. A dot of the
// tunnel's middle blue stands some 50 steps of luma above the black around it, so a dot the
// encoder smeared away fails at once.
constexpr int kVideoLumaTolerance = 10;
constexpr int kVideoChromaTolerance = 14;

struct VideoError {
  int luma = 0, chroma = 0;
};
VideoError CompareToRaw(const DecodedFrame& decoded, const Bytes& raw, int scaleW, int scaleH) {
  const int width = kScreenWidth * scaleW;
  VideoError worst;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint8_t index = raw[y * kScreenWidth + x];
      uint8_t rgb[3];
      for (int c = 0; c < 3; ++c) rgb[c] = vga::Dac6To8(raw[kScreenPixels + 3 * index + c]);
      const capturekit::VideoWriter::Yuv want = capturekit::VideoWriter::ToYuv(rgb);
      const int cx = x * scaleW + scaleW / 2, cy = y * scaleH + scaleH / 2;
      const int chroma = (cy / 2) * (width / 2) + cx / 2;
      worst.luma = std::max(worst.luma, std::abs(decoded.y[cy * width + cx] - want.y));
      worst.chroma = std::max({worst.chroma, std::abs(decoded.cb[chroma] - want.cb),
                               std::abs(decoded.cr[chroma] - want.cr)});
    }
  }
  return worst;
}

// Each container with its codec is a test of its own: an encode of 30 frames of 1600 x 1200
// takes seconds.
struct VideoCase {
  const char* name;
  const char* codec;
};
// As the tests' names show the case.
void PrintTo(const VideoCase& c, std::ostream* out) { *out << c.name; }
class CaptureCliVideo : public CaptureCli, public testing::WithParamInterface<VideoCase> {};

TEST_P(CaptureCliVideo, VideoHasAFramePerPassAtTheVgaRateAndTheRawFramesDots) {
  constexpr int kPasses = 30;
  const VideoCase& c = GetParam();
  const Bytes first = Raw({"--passes", "1"});
  const std::string video = In(c.name);
  const Bytes last = Raw({"--passes", std::to_string(kPasses), "--video", video});
  const DecodedVideo decoded = DecodeVideo(video, {0, -1});
  ASSERT_TRUE(decoded.ok) << decoded.problem;
  EXPECT_EQ(decoded.codec, c.codec);
  EXPECT_EQ(decoded.frames, kPasses);
  // Three refreshes of 70.086 Hz a pass, exactly.
  EXPECT_EQ(decoded.rateFrames, 11681);
  EXPECT_EQ(decoded.rateSeconds, 500);
  EXPECT_EQ(decoded.baseFrames, 11681);
  EXPECT_EQ(decoded.baseSeconds, 500);
  // 5 x 6 unless --scale says otherwise: the 4:3 picture, every pixel whole.
  EXPECT_EQ(decoded.width, 1600);
  EXPECT_EQ(decoded.height, 1200);
  ASSERT_EQ(decoded.kept.size(), 2u);
  for (const auto& [frame, raw] : {std::pair{decoded.kept[0], first}, {decoded.kept[1], last}}) {
    SCOPED_TRACE("frame " + std::to_string(frame.index));
    const VideoError error = CompareToRaw(frame, raw, 5, 6);
    EXPECT_LE(error.luma, kVideoLumaTolerance);
    EXPECT_LE(error.chroma, kVideoChromaTolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, CaptureCliVideo,
                         testing::Values(VideoCase{"run.mp4", "h264"},
                                         VideoCase{"run.webm", "vp9"}),
                         [](const testing::TestParamInfo<VideoCase>& info) {
                           return std::string(info.param.codec);
                         });

TEST_F(CaptureCli, VideoTakesTheScaleAndShowsTheStartWhenNoPassRuns) {
  const std::string video = In("start.mp4");
  const Bytes raw = Raw({"--passes", "0", "--video", video, "--scale", "2x2"});
  const DecodedVideo decoded = DecodeVideo(video, {-1});
  ASSERT_TRUE(decoded.ok) << decoded.problem;
  EXPECT_EQ(decoded.frames, 1);
  EXPECT_EQ(decoded.width, 640);
  EXPECT_EQ(decoded.height, 400);
  ASSERT_EQ(decoded.kept.size(), 1u);
  EXPECT_LE(CompareToRaw(decoded.kept[0], raw, 2, 2).luma, kVideoLumaTolerance);
}

// A copy of the program in a folder without the video encoder module beside it: every other
// file is written as before, and a video is refused with one line, nothing left behind.
TEST_F(CaptureCli, WithoutTheVideoModuleOnlyTheVideoIsRefused) {
  const fs::path lone = dir_ / "bin" / "tunnelad-capture";
  fs::create_directories(lone.parent_path());
  fs::copy_file(CAPTURE_TOOL, lone);
  const RunResult pictures =
      RunCapture({"--passes", "3", "--png", In("a.png"), "--gif", In("a.gif")}, "/dev/null", lone);
  EXPECT_EQ(pictures.status, 0) << pictures.errors;
  EXPECT_EQ(RunCapture({"--passes", "3", "--gif", In("b.gif")}).status, 0);
  EXPECT_EQ(ReadBytes(In("a.gif")), ReadBytes(In("b.gif")));
  for (const char* name : {"a.png", "a.gif", "b.gif"}) fs::remove(In(name));

  const RunResult video = RunCapture(
      {"--passes", "3", "--png", In("b.png"), "--video", In("b.mp4")}, "/dev/null", lone);
  EXPECT_EQ(video.status, 2);
  EXPECT_EQ(video.errors.find("tunnelad-capture: --video: '" + In("b.mp4") +
                              "': video is not installed: "),
            0u)
      << video.errors;
  EXPECT_NE(video.errors.find("video.so"), std::string::npos) << video.errors;
  EXPECT_EQ(std::count(video.errors.begin(), video.errors.end(), '\n'), 1) << video.errors;
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"bin", "bin/tunnelad-capture"}));
}

}  // namespace

}  // namespace tunnelad
