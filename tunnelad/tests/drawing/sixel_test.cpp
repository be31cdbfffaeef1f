// Sixel pictures of the ad decoded back to pixels: the capture tool's sixel file through
// Debian's sixel2png, and the drawer's bands of changed rows through libsixel's decoder, each
// equal to the frame buffer at its scale, pixel for pixel, with a register only for each
// colour in use.

#include <gtest/gtest.h>
#include <png.h>
#include <sixel/sixel.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "capturekit/tests/temp_folder.h"
#include "term/cell_picture.h"
#include "tunnelad/tests/drawing/ad_frames.h"

namespace tunnelad::drawing {
namespace {

// An 8-bit channel read back as the DAC's 6 bits, rounding to the nearest.
int Dac6(int v8) { return (v8 * 63 * 2 + 255) / (255 * 2); }

constexpr int kLeftOut = 255;

// Where the RGB picture (width x height, 3 bytes a pixel) differs from frame at scaleX x
// scaleY: the first place, or "" when nowhere.
std::string Difference(const uint8_t* rgb, int width, int height,
                       const std::vector<uint8_t>& pixels, const uint8_t* palette, int scaleX,
                       int scaleY) {
  if (width != kFrameWidth * scaleX || height != kFrameHeight * scaleY)
    return "size " + std::to_string(width) + "x" + std::to_string(height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) {
        const int index = pixels[static_cast<size_t>((y / scaleY) * kFrameWidth + x / scaleX)];
        if (Dac6(rgb[(y * width + x) * 3 + k]) != palette[index * 3 + k])
          return "pixel " + std::to_string(x) + "," + std::to_string(y);
      }
  return "";
}

class SixelFile : public TempFolderTest {};

struct FileCase {
  const char* passes;
  const char* keys;
  const char* scale;
  int scaleX, scaleY;
};
const FileCase kFileCases[] = {
    {"0", "", "1x1", 1, 1},      {"1", "", "2x2", 2, 2},
    {"57", "3:Up", "1x1", 1, 1}, {"230", "10:+,11:+,100:Down", "3x3", 3, 3},
    {"120", "", "5x6", 5, 6},
};

TEST_F(SixelFile, DecodedBySixel2pngItIsTheRawFrameAtItsScale) {
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(testing::Message() << c.passes << " passes at " << c.scale);
    const std::string six = In("frame.six"), raw = In("frame.raw"), png = In("frame.png");
    std::string command = std::string(CAPTURE_TOOL) + " --passes " + c.passes + " --scale " +
                          c.scale + " --sixel " + six + " --raw " + raw;
    if (*c.keys) command += std::string(" --keys ") + c.keys;
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(std::system((std::string(SIXEL2PNG) + " -i " + six + " -o " + png).c_str()), 0);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> frame((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(frame.size(), 64000u + 768u);
    EXPECT_EQ(Difference(rgb.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                         frame, frame.data() + 64000, c.scaleX, c.scaleY),
              "");
  }
}

// One picture the drawer sent: where its top row went, and it decoded; libsixel decodes the
// pixels it leaves out as 255, a register it never reaches with the ad's few colours.
struct Sent {
  int top = 0;
  int width = 0, height = 0, colours = 0;
  std::vector<uint8_t> rgb;
  std::vector<bool> drawn;
};

// The pictures in a drawer's output, each after the cursor move that places it.
std::vector<Sent> Pictures(const std::string& out, int cellHeight) {
  std::vector<Sent> sent;
  size_t at = 0;
  while ((at = out.find("\x1bP", at)) != std::string::npos) {
    const size_t move = out.rfind("\x1b[", at);
    const size_t end = out.find("\x1b\\", at);
    EXPECT_NE(move, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    Sent s;
    s.top = (std::atoi(out.c_str() + move + 2) - 1) * cellHeight;
    std::string bytes = out.substr(at, end + 2 - at);
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    EXPECT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()), &pixels, &s.width, &s.height,
                               &palette, &s.colours, nullptr),
              SIXEL_OK);
    s.rgb.resize(static_cast<size_t>(s.width * s.height) * 3);
    s.drawn.resize(static_cast<size_t>(s.width * s.height));
    for (size_t i = 0; i < s.drawn.size(); ++i) {
      std::copy_n(palette + pixels[i] * 3, 3, s.rgb.begin() + static_cast<long>(i * 3));
      s.drawn[i] = pixels[i] != kLeftOut;
    }
    free(pixels);
    free(palette);
    sent.push_back(std::move(s));
    at = end;
  }
  return sent;
}

TEST(SixelDrawing, ChangedPixelsInBandsOfChangedRowsMakeUpTheLastFrame) {
  for (const auto& [cellWidth, cellHeight, scale] :
       {std::tuple{10, 20, 2}, std::tuple{8, 16, 1}, std::tuple{12, 24, 2}, std::tuple{6, 13, 1}}) {
    SCOPED_TRACE(testing::Message() << "cells of " << cellWidth << "x" << cellHeight);
    TerminalShape shape;
    shape.cellWidth = cellWidth, shape.cellHeight = cellHeight;
    if (scale == 1) shape.columns = 60, shape.rows = 20;
    Drawer drawer(Drawing::kSixel, shape);
    ASSERT_EQ(drawer.SixelScale(), scale);
    const int width = kFrameWidth * scale, height = kFrameHeight * scale;
    std::vector<uint8_t> canvas(static_cast<size_t>(width * height * 3), 0);
    std::vector<uint8_t> last;
    size_t drawn = 0;
    RunAd(40, "20:Down", [&](uint32_t, const Frame& frame) {
      std::string out;
      drawer.Draw(frame, out);
      for (const Sent& s : Pictures(out, cellHeight)) {
        ASSERT_LE(s.width, width);  // a picture of changed pixels ends at the last of them
        ASSERT_LE(s.top + s.height, height);
        // A register for each colour of the pixels that changed, and no more: palette entries
        // of the same colour are one, and a pixel that goes from one to another is unchanged.
        std::set<std::array<uint8_t, 3>> used;
        for (int y = s.top; y < s.top + s.height; y += scale)
          for (int x = 0; x < kFrameWidth; ++x) {
            const int i = (y / scale) * kFrameWidth + x;
            const uint8_t* rgb = frame.palette + frame.pixels[i] * 3;
            if (last.empty() ||
                !std::equal(rgb, rgb + 3, frame.palette + last[static_cast<size_t>(i)] * 3))
              used.insert({rgb[0], rgb[1], rgb[2]});
          }
        const int colours = static_cast<int>(used.size());
        ASSERT_LT(colours, kLeftOut);
        // libsixel counts the registers up to the highest selected, and never fewer than 3.
        EXPECT_EQ(s.colours, std::max(colours, 3));
        for (size_t i = 0; i < s.drawn.size(); ++i) {
          if (!s.drawn[i]) continue;
          ++drawn;
          const size_t x = i % static_cast<size_t>(s.width),
                       y = s.top + i / static_cast<size_t>(s.width);
          std::copy_n(s.rgb.begin() + static_cast<long>(i * 3), 3,
                      canvas.begin() + static_cast<long>((y * static_cast<size_t>(width) + x) * 3));
        }
      }
      last.assign(frame.pixels, frame.pixels + kFrameWidth * kFrameHeight);
      // The screen is the frame after every picture, not only after the last: a pixel painted
      // over in a colour it does not have is wrong until some later frame changes it.
      ASSERT_EQ(Difference(canvas.data(), width, height, last, frame.palette, scale, scale), "");
    });
    // Far fewer than the pixels of every picture whole.
    EXPECT_LT(drawn, 61u * width * height / 8);
    EXPECT_EQ(Difference(canvas.data(), width, height, last, ScreenPalette(), scale, scale), "");
  }
}

// The bytes a frame takes after the first, over a run of the ad drawn pass by pass: the
// changed pixels go in sweeps that chain one colour's stretch to the next, a register each
// colour, so a frame is far shorter than a sweep for every colour of every band (some 3,700
// and 6,300 bytes here).
TEST(SixelDrawing, AFrameAfterTheFirstIsSentInFewBytes) {
  struct Case {
    int columns, rows, cellWidth, cellHeight, scale;
    size_t meanBytes;  // at most, a frame after the first
  };
  for (const Case& c : {Case{80, 25, 0, 0, 1, 3100}, Case{120, 40, 8, 16, 3, 5600}}) {
    SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " at " << c.scale);
    TerminalShape shape;
    shape.columns = c.columns, shape.rows = c.rows;
    shape.cellWidth = c.cellWidth, shape.cellHeight = c.cellHeight;
    Drawer drawer(Drawing::kSixel, shape);
    ASSERT_EQ(drawer.SixelScale(), c.scale);
    size_t bytes = 0, frames = 0;
    RunAd(300, "", [&](uint32_t pass, const Frame& frame) {
      std::string out;
      drawer.Draw(frame, out);
      if (pass > 0) bytes += out.size(), ++frames;
    });
    EXPECT_LE(bytes / frames, c.meanBytes);
  }
}

TEST(SixelDrawing, AChangeInTwoRowsIsSentFromTheirTextRowAsTheChangedPixelsAlone) {
  TerminalShape shape;
  shape.cellWidth = 10, shape.cellHeight = 20;  // 80 x 25 of them: the picture at 2 x 2
  Drawer drawer(Drawing::kSixel, shape);
  HandFrame hand;
  hand.Colour(1, 63, 0, 0);
  hand.Set(5, 100, 1);
  std::string out;
  drawer.Draw(hand.AsFrame(), out);
  hand.Set(5, 100, 0), hand.Set(6, 101, 1);
  out.clear();
  drawer.Draw(hand.AsFrame(), out);
  // Rows 100 and 101 are picture rows 200..203, in text row 11 (rows 200..219).
  EXPECT_EQ(out.substr(0, 7), "\x1b[11;1H");
  const std::vector<Sent> sent = Pictures(out, shape.cellHeight);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].top, 200);
  EXPECT_EQ(std::count(sent[0].drawn.begin(), sent[0].drawn.end(), true), 8);
  // Two registers defined: black where the dot was, red where it is.
  size_t registers = 0;
  for (size_t at = 0; (at = out.find(";2;", at)) != std::string::npos; ++at) ++registers;
  EXPECT_EQ(registers, 2u);
}

TEST(SixelDrawing, PaletteEntriesOfOneColourShareARegister) {
  Drawer drawer(Drawing::kSixel, TerminalShape{});
  HandFrame hand;
  hand.Colour(1, 63, 0, 0);
  hand.Colour(2, 63, 0, 0);
  hand.Colour(3, 0, 0, 63);
  hand.Set(5, 7, 1), hand.Set(6, 7, 2), hand.Set(7, 7, 3), hand.Set(8, 7, 2);
  std::string out;
  drawer.Draw(hand.AsFrame(), out);
  // Black (index 0 and every entry left black), red and blue.
  size_t registers = 0;
  for (size_t at = 0; (at = out.find(";2;", at)) != std::string::npos; ++at) ++registers;
  EXPECT_EQ(registers, 3u);
  const std::vector<Sent> sent = Pictures(out, 16);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Difference(sent[0].rgb.data(), sent[0].width, sent[0].height, hand.pixels,
                       hand.palette.data(), 1, 1),
            "");
  // A pixel gone to the other red shows no change: nothing is sent for it, not even a move.
  hand.Set(6, 7, 1);
  out.clear();
  drawer.Draw(hand.AsFrame(), out);
  EXPECT_EQ(out, "");
  // Beside a change that shows, it is still not painted.
  hand.Set(6, 7, 2), hand.Set(9, 7, 3);
  out.clear();
  drawer.Draw(hand.AsFrame(), out);
  const std::vector<Sent> next = Pictures(out, 16);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(std::count(next[0].drawn.begin(), next[0].drawn.end(), true), 1);
}

}  // namespace
}  // namespace tunnelad::drawing
