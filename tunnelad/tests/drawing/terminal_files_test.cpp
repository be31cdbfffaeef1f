// The capture tool's ANSI art and terminal recording: the art is the cp437 drawing of the
// last frame followed by its SAUCE record; the recording has its terminal's size, an event
// for the start and each pass at the ad's own times, and plays back to the cells drawing of
// the last frame (the replay test checks the drawing's bytes themselves).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "capturekit/tests/temp_folder.h"
#include "tunnelad/content.h"

namespace tunnelad {
namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class TerminalFiles : public TempFolderTest {
 protected:
  void Capture(const std::string& args) {
    ASSERT_EQ(std::system((std::string(CAPTURE_TOOL) + " " + args).c_str()), 0) << args;
  }
};

uint32_t LittleEndian(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

TEST_F(TerminalFiles, AnsiArtEndsInASauceRecordOfItsSizeAndTheBoardsTitle) {
  Capture("--passes 120 --ans " + In("a.ans"));
  const std::string art = Read(In("a.ans"));
  ASSERT_GT(art.size(), 129u);
  const std::string sauce = art.substr(art.size() - 128);
  EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
  EXPECT_EQ(art[art.size() - 129], '\x1a');
  const std::string title(kBuiltInBoard.title.chars,
                          static_cast<size_t>(kBuiltInBoard.title.length));
  EXPECT_EQ(sauce.substr(7, title.size()), title);
  EXPECT_EQ(LittleEndian(sauce, 90, 4), art.size() - 129);
  EXPECT_EQ(LittleEndian(sauce, 96, 2), 80u);  // width
  EXPECT_EQ(LittleEndian(sauce, 98, 2), 25u);  // height
  // Code page 437 blocks, and no byte that would move the art off its 25 rows.
  EXPECT_NE(art.find('\xdb'), std::string::npos);
  EXPECT_EQ(art.find("\x1b[?"), std::string::npos);
  // The same run gives the same file.
  Capture("--passes 120 --ans " + In("b.ans"));
  EXPECT_EQ(Read(In("b.ans")), art);
}

TEST_F(TerminalFiles, ARecordingHasAnEventForTheStartAndEachPassAtTheAdsTimes) {
  struct Case {
    const char* size;
    int columns, rows;
  } cases[] = {{"", 80, 25}, {" --cast-size 160x50", 160, 50}, {" --cast-size 33x9", 33, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Capture("--passes 70 --cast " + In("run.cast") + c.size);
    std::istringstream cast(Read(In("run.cast")));
    std::string header;
    std::getline(cast, header);
    EXPECT_NE(header.find("\"width\": " + std::to_string(c.columns) + ","), std::string::npos);
    EXPECT_NE(header.find("\"height\": " + std::to_string(c.rows) + ","), std::string::npos);
    std::vector<double> times;
    for (std::string line; std::getline(cast, line);) {
      ASSERT_EQ(line.front(), '[');
      times.push_back(std::stod(line.substr(1)));
    }
    ASSERT_EQ(times.size(), 71u);
    EXPECT_EQ(times.front(), 0.0);
    EXPECT_DOUBLE_EQ(times.back(), 3.0);  // 70 passes of 3/70 s
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]);
  }
}

}  // namespace
}  // namespace tunnelad
