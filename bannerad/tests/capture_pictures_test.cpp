// The capture tool's pictures: the PNG of the final screen and the GIF of every frame, each
// compared pixel for pixel with the renderer's drawing of the cells the tool wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bannerad/render/text_render.h"
#include "bannerad/tests/capture_fixture.h"
#include "bannerad/tests/rgb_picture.h"
#include "capturekit/tests/gif_decode.h"
#include "vga/vga.h"

using namespace bannerad;

namespace {

// The cells of a --cells file drawn by the renderer, each pixel scaleX x scaleY.
RgbPicture Drawn(const std::string& cellsFile, int columns, int rows, int scaleX = 1,
                 int scaleY = 1) {
  std::vector<uint8_t> colours(TextPixelsWide(columns) * TextPixelsHigh(rows));
  RenderTextScreen(reinterpret_cast<const uint8_t*>(cellsFile.data()), columns, rows, true,
                   colours.data());
  RgbPicture picture{TextPixelsWide(columns) * scaleX, TextPixelsHigh(rows) * scaleY, {}};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* rgb =
          vga::kTextColours[colours[y / scaleY * TextPixelsWide(columns) + x / scaleX]];
      picture.rgb.insert(picture.rgb.end(), rgb, rgb + 3);
    }
  return picture;
}

// A frame of a decoded GIF as a picture, to compare with the cells drawn.
RgbPicture Picture(const RgbImage& frame) { return {frame.width, frame.height, frame.rgb}; }

TEST_F(CaptureTool, PngIsTheFinalScreenDrawnAtItsScale) {
  struct Case {
    const char* arguments;
    int columns, rows, scaleX, scaleY;
  };
  for (const Case& c :
       {Case{"--frames 7", 80, 25, 1, 1}, Case{"--frames 9 --scale 2x3", 80, 25, 2, 3},
        Case{"--frames 3 --size 30x20 --start-attr 1e", 30, 20, 1, 2}}) {
    std::string arguments = c.arguments;
    if (c.scaleY == 2) arguments += " --scale 1x2";
    ASSERT_EQ(Run(arguments + " --png " + Path("png") + " --cells " + Path("cells")), 0)
        << c.arguments << ": " << errors_;
    const RgbPicture png = ReadPng(Path("png"));
    EXPECT_EQ(png.width, c.columns * 9 * c.scaleX) << c.arguments;
    EXPECT_EQ(png.height, c.rows * 16 * c.scaleY) << c.arguments;
    EXPECT_TRUE(png == Drawn(Read(Path("cells")), c.columns, c.rows, c.scaleX, c.scaleY))
        << c.arguments;
  }
}

TEST_F(CaptureTool, GifShowsEveryFrameForItsDelayAndEndsOnTheFinalScreen) {
  struct Case {
    const char* arguments;
    std::vector<int> hundredths;
    int status;
  };
  const Case cases[] = {
      // The screen start-up leaves is replaced by frame 0 at the same moment.
      {"--frames 4", {20, 20, 20, 20}, 0},
      // The break comes with frame 3; the screen it leaves is held for 2 s.
      {"--frames 10 --break-after 3", {20, 20, 20, 200}, 255},
      // No frame: the screen start-up leaves, a still picture.
      {"--frames 0", {0}, 0},
  };
  for (const Case& c : cases) {
    const std::string arguments = std::string(c.arguments) + " --scale 1x2";
    ASSERT_EQ(Run(arguments + " --gif " + Path("gif") + " --cells " + Path("cells")), c.status)
        << c.arguments << ": " << errors_;
    const GifMovie gif = DecodeGif(Path("gif"));
    EXPECT_EQ(gif.delays, c.hundredths) << c.arguments;
    EXPECT_EQ(gif.loops, c.hundredths.size() > 1) << c.arguments;
    ASSERT_FALSE(gif.frames.empty()) << c.arguments;
    EXPECT_TRUE(Picture(gif.frames.back()) == Drawn(Read(Path("cells")), 80, 25, 1, 2))
        << c.arguments;
  }
  // Frame k of the run is the screen after k + 1 marquee frames.
  ASSERT_EQ(Run("--frames 2 --cells " + Path("cells")), 0);
  ASSERT_EQ(Run("--frames 4 --gif " + Path("gif")), 0);
  EXPECT_TRUE(Picture(DecodeGif(Path("gif")).frames.at(1)) == Drawn(Read(Path("cells")), 80, 25));
}

}  // namespace
