// bannerad-capture --video: the file decodes back to a frame every 1/35.043 s for the whole
// run, the screen drawn as the VGA's text mode shows it; a bad name or an odd picture is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bannerad/tests/capture_fixture.h"
#include "capturekit/video_files.h"
#include "bannerad/render/text_render.h"
#include "capturekit/tests/video_decode.h"
#include "vga/vga.h"

using namespace bannerad;

namespace {

namespace fs = std::filesystem;

using CaptureVideo = CaptureTool;

TEST_F(CaptureVideo, AFrameEveryOtherRefreshForTheWholeRunShowingTheLastScreen) {
  struct Case {
    const char* name;
    const char* codec;
  } cases[] = {{"run.mp4", "h264"}, {"run.webm", "vp9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ten marquee steps of 200 ms: 2 s, and the frames at 0, 1/35.043 s, ... up to it.
    ASSERT_EQ(Run(std::string("--frames 10 --cells ") + Path("cells") + " --video " + Path(c.name)),
              0)
        << errors_;
    const DecodedVideo video = DecodeVideo(Path(c.name), {-1});
    ASSERT_TRUE(video.ok) << video.problem;
    EXPECT_EQ(video.codec, c.codec);
    EXPECT_EQ(video.width, 720);
    EXPECT_EQ(video.height, 400);
    EXPECT_EQ(video.frames, 2000 * 35043 / 1000000 + 1);
    // WebM keeps times in milliseconds, so its rate is the nearest fraction the container
    // finds; MP4 keeps it exactly.
    EXPECT_NEAR(double(video.rateFrames) / video.rateSeconds, 35.043, 1e-5);
    if (std::string(c.codec) == "h264") {
      EXPECT_EQ(video.rateFrames, 35043);
      EXPECT_EQ(video.rateSeconds, 1000);
    }

    // The last frame is the final screen, drawn 9 x 16 pixels a cell: its luma matches pixel
    // for pixel, within what the codec changes. The darkest ink, dark grey, stands 73 steps
    // above black, so a glyph stroke one pixel wide that the encoder lost would fail.
    std::ifstream in(Path("cells"), std::ios::binary);
    const std::vector<uint8_t> cells((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(cells.size(), 80u * 25 * 2 + 2);
    std::vector<uint8_t> pixels(720 * 400);
    RenderTextScreen(cells.data(), 80, 25, true, pixels.data());
    ASSERT_EQ(video.kept.size(), 1u);
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      const capturekit::VideoWriter::Yuv want = capturekit::VideoWriter::ToYuv(vga::kTextColours[pixels[i]]);
      worst = std::max(worst, std::abs(video.kept[0].y[i] - want.y));
    }
    EXPECT_LE(worst, 16);
  }
}

// --scale makes each pixel of the video W x H pixels, as it does for the PNG and the GIF.
TEST_F(CaptureVideo, TheScaleSizesTheVideoToo) {
  ASSERT_EQ(Run("--frames 2 --scale 3x4 --video " + Path("run.mp4")), 0) << errors_;
  const DecodedVideo video = DecodeVideo(Path("run.mp4"), {});
  ASSERT_TRUE(video.ok) << video.problem;
  EXPECT_EQ(video.width, 720 * 3);
  EXPECT_EQ(video.height, 400 * 4);
}

TEST_F(CaptureVideo, ABadNameOrAnOddPictureIsRefusedAndLeavesNoFile) {
  struct Case {
    std::string arguments;
    const char* says;
  } cases[] = {
      {"--video " + Path("run.avi"), "--video"},
      {"--video " + Path("run.mp4.txt"), "--video"},
      // 41 columns are 369 pixels across, which 4:2:0 video cannot take.
      {"--size 41x25 --video " + Path("run.mp4"), "even"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(Run("--frames 2 " + c.arguments), 2);
    EXPECT_NE(errors_.find(c.says), std::string::npos) << errors_;
    EXPECT_EQ(FilesLeft(), 0);
  }
}

}  // namespace
