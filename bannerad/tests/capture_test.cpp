// The capture tool's text files as other tools read them: the cells, the recording and its
// pace, the ANSI art with its SAUCE record, and the same bytes from the same run.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bannerad/tests/capture_fixture.h"

using namespace bannerad;

namespace {

namespace fs = std::filesystem;

// The output events of a recording: when, and the bytes with the JSON escapes undone.
struct CastEvent {
  double seconds;
  std::string bytes;
};

std::vector<CastEvent> CastEvents(const std::string& cast) {
  std::vector<CastEvent> events;
  for (size_t line = cast.find("\n[") + 1; line != 0; line = cast.find("\n[", line) + 1) {
    CastEvent event{std::strtod(cast.c_str() + line + 1, nullptr), ""};
    size_t at = cast.find(", \"o\", \"", line) + 8;
    for (; cast[at] != '"'; ++at) {
      if (cast[at] != '\\') {
        event.bytes += cast[at];
      } else if (cast[++at] == 'u') {
        event.bytes += static_cast<char>(std::stoi(cast.substr(at + 1, 4), nullptr, 16));
        at += 4;
      } else {
        event.bytes += cast[at];
      }
    }
    events.push_back(event);
  }
  return events;
}

TEST_F(CaptureTool, CellsHoldTheScreenRowByRowThenTheCursor) {
  ASSERT_EQ(Run("--frames 3 --cells " + Path("cells")), 0) << errors_;
  const std::string cells = Read(Path("cells"));
  ASSERT_EQ(cells.size(), 80u * 25 * 2 + 2);
  auto at = [&](int column, int row) { return cells.substr(((row - 1) * 80 + column - 1) * 2, 2); };
  EXPECT_EQ(at(24, 18), std::string("[\x09"));
  EXPECT_EQ(at(25, 18), std::string("l\x08"));  // frame 2 starts at "loamward..."
  EXPECT_EQ(at(30, 3), std::string("G\x0F"));
  EXPECT_EQ(cells.substr(cells.size() - 2), std::string("\x34\x12"));  // column 52, row 18
}

TEST_F(CaptureTool, SizeAndStartAttributeStandForTheScreenFound) {
  ASSERT_EQ(Run("--frames 0 --size 100x30 --start-attr 9e --cells " + Path("cells")), 0);
  const std::string cells = Read(Path("cells"));
  ASSERT_EQ(cells.size(), 100u * 30 * 2 + 2);
  EXPECT_EQ(cells.substr(0, 2), std::string(" \x1E"));
}

TEST_F(CaptureTool, BreakEndsWithStatus255AndTheSameRunGivesTheSameBytes) {
  const std::string outputs =
      " --cells " + Path("cells") + " --cast " + Path("cast") + " --ans " + Path("ans");
  ASSERT_EQ(Run("--frames 60 --break-after 21" + outputs), 255) << errors_;
  const std::string cells = Read(Path("cells")), cast = Read(Path("cast")), ans = Read(Path("ans"));
  EXPECT_EQ(cells.substr(cells.size() - 2), std::string("\x01\x13"));  // column 1, row 19
  ASSERT_EQ(Run("--frames 60 --break-after 21" + outputs), 255);
  EXPECT_EQ(Read(Path("cells")), cells);
  EXPECT_EQ(Read(Path("cast")), cast);
  EXPECT_EQ(Read(Path("ans")), ans);
}

TEST_F(CaptureTool, CastPlaysAtTheMarqueePace) {
  ASSERT_EQ(Run("--frames 4 --cast " + Path("cast")), 0) << errors_;
  const std::string cast = Read(Path("cast"));
  EXPECT_EQ(cast.rfind("{\"version\": 2, \"width\": 80, \"height\": 25", 0), 0u) << cast;
  for (const char* time : {"\n[0.000, \"o\", ", "\n[0.200, \"o\", ", "\n[0.600, \"o\", "})
    EXPECT_NE(cast.find(time), std::string::npos) << time;
}

// The recording goes to its file as it is made: a run four times as long needs no more memory,
// though its file is four times as big.
TEST_F(CaptureTool, CastMemoryStaysFlatWhateverTheLength) {
  constexpr long kShortFrames = 1000;
  constexpr long kMarginKilobytes = 4 * 1024;
  // Both runs go side by side, each a process with a peak of its own.
  auto start = [](long frames, const std::string& cast) {
    const std::string frameCount = std::to_string(frames);
    const pid_t child = fork();
    if (child == 0) {
      // A sanitizer build keeps freed memory aside for a while: counted, it would look like
      // growth.
      const char* options = std::getenv("ASAN_OPTIONS");
      const std::string asan = std::string(options ? options : "") + ":quarantine_size_mb=0";
      setenv("ASAN_OPTIONS", asan.c_str(), 1);
      execl(BANNERAD_CAPTURE, BANNERAD_CAPTURE, "--frames", frameCount.c_str(), "--size", "2x255",
            "--cast", cast.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return child;
  };
  auto peakKilobytes = [](pid_t child) {
    int status = -1;
    rusage usage{};
    EXPECT_EQ(wait4(child, &status, 0, &usage), child);
    EXPECT_EQ(status, 0);
    return static_cast<long>(usage.ru_maxrss);
  };
  const std::string shortCast = Path("short.cast");
  const std::string longCast = Path("long.cast");
  const pid_t shortRun = start(kShortFrames, shortCast);
  const pid_t longRun = start(4 * kShortFrames, longCast);
  const long shortPeak = peakKilobytes(shortRun);
  const long longPeak = peakKilobytes(longRun);
  const uintmax_t shortBytes = fs::file_size(shortCast);
  const uintmax_t longBytes = fs::file_size(longCast);
  EXPECT_GT(longBytes, 3 * shortBytes);
  EXPECT_GT(longBytes / 1024, static_cast<uintmax_t>(kMarginKilobytes));
  EXPECT_LT(longPeak - shortPeak, kMarginKilobytes)
      << "peaks " << shortPeak << " and " << longPeak << " KiB";
}

TEST_F(CaptureTool, AnsEndsInASauceRecordOfItsSize) {
  ASSERT_EQ(Run("--frames 1 --ans " + Path("ans")), 0) << errors_;
  const std::string ans = Read(Path("ans"));
  ASSERT_GT(ans.size(), 129u);
  const std::string sauce = ans.substr(ans.size() - 128);
  EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
  EXPECT_EQ(sauce.substr(7, 15), "Gloamwardhollow");
  const auto u16 = [&](size_t at) { return uint8_t(sauce[at]) | uint8_t(sauce[at + 1]) << 8; };
  const uint32_t size = u16(90) | uint32_t(u16(92)) << 16;
  EXPECT_EQ(size, ans.size() - 129);
  EXPECT_EQ(ans[size], '\x1a');
  EXPECT_EQ(sauce[94], 1);  // character data
  EXPECT_EQ(sauce[95], 1);  // ANSi
  EXPECT_EQ(u16(96), 80);
  EXPECT_EQ(u16(98), 25);
  EXPECT_NE(ans.find("\xFE"), std::string::npos);  // the separator as its CP437 byte
}

TEST_F(CaptureTool, BpsTimesTheSameBytesAsAModemLineDeliversThem) {
  ASSERT_EQ(Run("--frames 3 --cast " + Path("cast")), 0) << errors_;
  const std::vector<CastEvent> unpaced = CastEvents(Read(Path("cast")));
  std::string sent;
  for (const CastEvent& e : unpaced) sent += e.bytes;
  ASSERT_GT(sent.size(), 1000u);
  // At 2400 bit/s the screen alone takes seconds: every later frame waits for the line, and
  // the last byte arrives when all of them have gone at 240 a second. At a megabit the line
  // is idle when each frame starts, and the last frame's bytes go out at 400 ms.
  struct Case {
    uint32_t bps;
    double lastSeconds;
  };
  for (const Case& c :
       {Case{2400, std::floor(sent.size() * 10000.0 / 2400) / 1000}, Case{1000000, 0.4}}) {
    ASSERT_EQ(Run("--frames 3 --bps " + std::to_string(c.bps) + " --cast " + Path("cast")), 0);
    const std::string cast = Read(Path("cast"));
    EXPECT_EQ(
        cast.substr(0, cast.find('\n')),
        "{\"version\": 2, \"width\": 80, \"height\": 25, \"env\": {\"TERM\": \"xterm-256color\"}}");
    const std::vector<CastEvent> paced = CastEvents(cast);
    std::string bytes;
    double previous = 0;
    for (const CastEvent& e : paced) {
      bytes += e.bytes;
      EXPECT_GE(e.seconds, previous) << c.bps;
      previous = e.seconds;
      // No event ends inside a UTF-8 character.
      ASSERT_FALSE(e.bytes.empty());
      const uint8_t last = static_cast<uint8_t>(e.bytes.back());
      EXPECT_TRUE(last < 0x80 || (last & 0xC0) == 0x80) << c.bps;
    }
    EXPECT_EQ(bytes, sent) << c.bps;
    EXPECT_GT(paced.size(), unpaced.size()) << c.bps;
    EXPECT_DOUBLE_EQ(paced.back().seconds, c.lastSeconds) << c.bps;
  }
}

}  // namespace
