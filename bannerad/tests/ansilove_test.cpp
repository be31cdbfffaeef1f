// The capture tool's pictures beside Debian's ansilove, an ANSI art renderer: a screen's .ans
// rendered by "ansilove -S" (the SAUCE record picks the font "IBM VGA", the 9-pixel cells and
// the 80 columns) and our PNG of the same screen, compared cell by cell.
//
// They agree pixel for pixel in every cell but these, each checked as it is known to differ:
// - Glyph shapes. ansilove's 80 x 25 font and ours (render/font8x16.cpp, from Px IBM VGA8)
//   draw kOtherGlyphs differently (the grave accent, f, v, |, ~, most of the accented letters
//   and the Greek and mathematical signs, the small square FEh the info screen uses as its
//   separator). In those cells only the colours are compared: every pixel of both pictures
//   is the cell's foreground or background.
// - Codes 00h-1Fh and 7Fh. The .ans holds a blank for them, as the bytes would act as
//   controls on a terminal, so ansilove shows the cell's background only.
// - The picture's height. ansilove ends its picture with the last row the art writes a
//   character in, not at the SAUCE record's height; our rows below it must be blank cells on
//   black, as the .ans leaves out only those.
// The ninth column of C0h-DFh and the colours are the same; so is blink, which ansilove
// draws steadily (the record does not ask for bright backgrounds instead), as our PNG shows
// blinking cells in their shown phase.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bannerad/hosts/capture/text_pictures.h"
#include "bannerad/render/text_render.h"
#include "bannerad/tests/rgb_picture.h"
#include "term/text_files.h"
#include "vga/vga.h"

using namespace bannerad;
using namespace term;

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 80;
constexpr int kRows = 25;

// The codes whose glyphs ansilove's font draws otherwise than ours.
const std::set<int> kOtherGlyphs = {0x60, 0x66, 0x76, 0x7C, 0x7E, 0x80, 0x87, 0x8F, 0x90,
                                    0x91, 0x9B, 0x9F, 0xA6, 0xA7, 0xAB, 0xAC, 0xE0, 0xE2,
                                    0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xEA, 0xED, 0xEE, 0xF1,
                                    0xF5, 0xF6, 0xFA, 0xFC, 0xFD, 0xFE};

bool IsControl(int code) { return code < 0x20 || code == 0x7F; }

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class AnsiloveComparison : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_STRNE(ANSILOVE, "") << "ansilove is not installed: run scripts/setup";
    dir_ = fs::temp_directory_path() /
           ("bannerad-ansilove-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // ansilove's rendering of the .ans at ans.
  RgbPicture Ansilove(const fs::path& ans) {
    const fs::path png = dir_ / "ansilove.png";
    const std::string command = std::string(ANSILOVE) + " -q -S -o " + png.string() + " " +
                                ans.string() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const RgbPicture picture = ReadPng(png);
    EXPECT_GT(picture.width, 0) << png;
    return picture;
  }

  // Compares ours and theirs cell by cell over the rows theirs has, as the comment at the top
  // says; every cell that differs otherwise is one failure naming it.
  static void ExpectSameCells(const uint8_t* cells, const RgbPicture& ours,
                              const RgbPicture& theirs) {
    ASSERT_EQ(ours.width, TextPixelsWide(kColumns));
    ASSERT_EQ(ours.height, TextPixelsHigh(kRows));
    ASSERT_EQ(theirs.width, ours.width);
    // The rows the .ans writes: down to the last that is not blank on black.
    int written = kRows;
    auto blankOnBlack = [&](int row) {
      for (int column = 0; column < kColumns; ++column) {
        const uint8_t* cell = cells + (row * kColumns + column) * 2;
        if (cell[0] != ' ' || (cell[1] & 0x70) != 0) return false;
      }
      return true;
    };
    while (written > 0 && blankOnBlack(written - 1)) --written;
    ASSERT_EQ(theirs.height, TextPixelsHigh(written));

    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const uint8_t code = cells[(row * kColumns + column) * 2];
        const uint8_t attribute = cells[(row * kColumns + column) * 2 + 1];
        const uint8_t* foreground = vga::kTextColours[attribute & 0x0F];
        const uint8_t* background = vga::kTextColours[(attribute >> 4) & 0x07];
        auto is = [](const uint8_t* pixel, const uint8_t* colour) {
          return pixel[0] == colour[0] && pixel[1] == colour[1] && pixel[2] == colour[2];
        };
        int wrong = 0;
        for (int y = row * kTextCellHeight; y < (row + 1) * kTextCellHeight; ++y) {
          for (int x = column * kTextCellWidth; x < (column + 1) * kTextCellWidth; ++x) {
            const uint8_t* mine = ours.At(x, y);
            if (row >= written) {
              wrong += !is(mine, vga::kTextColours[0]);
            } else if (IsControl(code)) {
              wrong += !is(theirs.At(x, y), background);
            } else if (kOtherGlyphs.count(code) != 0) {
              for (const uint8_t* pixel : {mine, theirs.At(x, y)})
                wrong += !is(pixel, foreground) && !is(pixel, background);
            } else {
              wrong += !is(mine, theirs.At(x, y));
            }
          }
        }
        EXPECT_EQ(wrong, 0) << "column " << column + 1 << ", row " << row + 1 << ": code "
                            << int{code} << ", attribute " << int{attribute};
      }
    }
  }

  fs::path dir_;
};

// The capture tool's own files of the ad's screen: its .ans through ansilove, its PNG.
TEST_F(AnsiloveComparison, AdScreenMatchesCellByCell) {
  for (const char* arguments : {"--frames 40", "--frames 21 --start-attr 1E --password ZEPHYRS"}) {
    const fs::path ans = dir_ / "ad.ans", png = dir_ / "ad.png", cells = dir_ / "ad.cells";
    const std::string command = std::string(BANNERAD_CAPTURE) + " " + arguments + " --ans " +
                                ans.string() + " --png " + png.string() + " --cells " +
                                cells.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const RgbPicture ours = ReadPng(png);
    SCOPED_TRACE(arguments);
    ExpectSameCells(reinterpret_cast<const uint8_t*>(Read(cells).data()), ours, Ansilove(ans));
  }
}

// Every code in every pair of colours, blinking or not, written as the capture tool writes
// its files: rows 1 to 4 fill the width (no line end: the viewer wraps), line-drawing codes
// side by side, blanks on a background at the end of a row, and a last row that is not blank.
TEST_F(AnsiloveComparison, EveryCodeAndColourMatchesCellByCell) {
  std::vector<uint8_t> cells(kColumns * kRows * 2);
  auto put = [&](int column, int row, uint8_t code, uint8_t attribute) {
    cells[((row - 1) * kColumns + column - 1) * 2] = code;
    cells[((row - 1) * kColumns + column - 1) * 2 + 1] = attribute;
  };
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) put(column, row, ' ', 0x07);
  for (int i = 0; i < 4 * kColumns; ++i) {
    const int attribute = (i % 16) | (i / 16 % 8) << 4 | (i % 5 == 0 ? 0x80 : 0);
    put(i % kColumns + 1, i / kColumns + 1, static_cast<uint8_t>(i),
        static_cast<uint8_t>(attribute));
  }
  for (int i = 0; i < 32; ++i) put(i + 1, 7, static_cast<uint8_t>(0xC0 + i), 0x0F);
  for (int i = 0; i < 32; ++i) put(i + 1, 8, static_cast<uint8_t>(0xC4), i % 2 ? 0x1E : 0x4F);
  put(1, 12, 'a', 0x17);
  for (int column = 2; column <= 6; ++column) put(column, 12, ' ', 0x17);
  put(1, kRows, 'z', 0x0C);

  const fs::path ans = dir_ / "codes.ans", png = dir_ / "codes.png";
  const TextScreen screen{cells.data(), kColumns, kRows, 1, 1};
  std::ofstream(ans, std::ios::binary) << AnsFile(screen, {"codes", "", "", "19950301"});
  std::FILE* out = std::fopen(png.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(WriteTextPng(out, screen, {}));
  ASSERT_EQ(std::fclose(out), 0);
  const RgbPicture ours = ReadPng(png);
  ExpectSameCells(cells.data(), ours, Ansilove(ans));
}

}  // namespace
