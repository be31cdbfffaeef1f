// The capture tool as other tools call it: its files, its exit status and its errors.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bannerad/tests/capture_fixture.h"
#include "capturekit/tests/gif_decode.h"
#include "bannerad/render/text_render.h"
#include "bannerad/tests/rgb_picture.h"
#include "vga/vga.h"

using namespace bannerad;

namespace {

namespace fs = std::filesystem;

// The cells of a --cells file drawn by the renderer, each pixel scaleX x scaleY.
RgbPicture Drawn(const std::string& cellsFile, int columns, int rows, int scaleX = 1,
                 int scaleY = 1) {
  std::vector<uint8_t> colours(TextPixelsWide(columns) * TextPixelsHigh(rows));
  RenderTextScreen(reinterpret_cast<const uint8_t*>(cellsFile.data()), columns, rows, true,
                   colours.data());
  RgbPicture picture{TextPixelsWide(columns) * scaleX, TextPixelsHigh(rows) * scaleY, {}};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* rgb = vga::kTextColours[colours[y / scaleY * TextPixelsWide(columns) + x / scaleX]];
      picture.rgb.insert(picture.rgb.end(), rgb, rgb + 3);
    }
  return picture;
}

// A frame of a decoded GIF as a picture, to compare with the cells drawn.
RgbPicture Picture(const RgbImage& frame) { return {frame.width, frame.height, frame.rgb}; }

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

struct PasswordCase {
  const char* environment;  // BANNERAD_PASSWORD, unset when null
  std::string arguments;
  const char* shown;  // columns 44-50 of row 15
};

TEST_F(CaptureTool, PasswordComesFromTheEnvironmentAndPasswordArgumentWins) {
  const PasswordCase cases[] = {
      {nullptr, "", "*******"},
      {"ZEPHYRS", "", "ZEPHYRS"},
      {"ZEPHYRS", "--password QUARTZY", "QUARTZY"},
      {nullptr, "--password=QUARTZY", "QUARTZY"},
      // The environment is not looked at when the argument is given.
      {"not valid", "--password QUARTZY", "QUARTZY"},
  };
  for (const PasswordCase& c : cases) {
    const std::string what = std::string(c.environment ? c.environment : "unset") + ", " +
                             (c.arguments.empty() ? "no argument" : c.arguments);
    ASSERT_EQ(RunWith(c.environment, "--frames 0 --cells " + Path("cells") + " " + c.arguments), 0)
        << what << ": " << errors_;
    const std::string cells = Read(Path("cells"));
    std::string row15;
    for (int column = 26; column <= 51; ++column)
      row15 += cells[static_cast<size_t>(((15 - 1) * 80 + column - 1) * 2)];
    EXPECT_EQ(row15, std::string("New User Password ") + c.shown + " ") << what;
    EXPECT_EQ(cells[((15 - 1) * 80 + 44 - 1) * 2 + 1], '\x09') << what;  // light blue
  }
}

TEST_F(CaptureTool, HelpNamesThePasswordArgumentAndVariable) {
  for (const char* help : {"--help", "-h"}) {
    ASSERT_EQ(Run(std::string(help) + " >" + Path("help")), 0) << help << ": " << errors_;
    const std::string text = Read(Path("help"));
    EXPECT_NE(text.find("--password WORD"), std::string::npos) << text;
    EXPECT_NE(text.find("BANNERAD_PASSWORD"), std::string::npos) << text;
    EXPECT_TRUE(errors_.empty()) << errors_;
  }
}

struct BadArgument {
  std::string arguments;
  const char* named;
  const char* environment = nullptr;  // BANNERAD_PASSWORD, unset when null
  const char* secret = nullptr;       // a password that must not be repeated on stderr
};

TEST_F(CaptureTool, BadArgumentsNameTheArgumentExit2AndLeaveNoFile) {
  const std::string cells = " --cells " + Path("cells");
  const BadArgument cases[] = {
      {"--frames abc" + cells, "--frames"},
      {"--frames -1" + cells, "--frames"},
      {"--frames 1000001" + cells, "--frames"},
      {"--break-after 0" + cells, "--break-after"},
      {"--size 80" + cells, "--size"},
      {"--size 0x25" + cells, "--size"},
      {"--size 80x256" + cells, "--size"},
      {"--size 80x25x3" + cells, "--size"},
      {"--start-attr 100" + cells, "--start-attr"},
      {"--start-attr zz" + cells, "--start-attr"},
      {"--bogus" + cells, "--bogus"},
      {cells + " --frames", "--frames"},
      {"--password zephyrs" + cells, "--password", nullptr, "zephyrs"},
      {"--password ZEPHYR" + cells, "--password", nullptr, "ZEPHYR"},
      {"--password ZEPHYRSS" + cells, "--password", nullptr, "ZEPHYRSS"},
      {"--password 'ZEPH\x1b[2J'" + cells, "--password", nullptr, "ZEPH\x1b"},
      {"--password ''" + cells, "--password"},
      {cells + " --password", "--password"},
      {cells, "BANNERAD_PASSWORD", "Zephyrs", "Zephyrs"},
      {cells, "BANNERAD_PASSWORD", "ZEPHYR5", "ZEPHYR5"},
      {cells, "BANNERAD_PASSWORD", ""},
      {"--scale 0x1 --png " + Path("png"), "--scale"},
      {"--scale 11x1 --gif " + Path("gif"), "--scale"},
      {"--scale 2 --png " + Path("png"), "--scale"},
      // 2295 x 4080 pixels at 10 x 10: too big a picture to make.
      {"--size 255x255 --scale 10x10 --gif " + Path("gif"), "--scale"},
      {"--bps 0" + cells, "--bps"},
      {"--bps 1000001" + cells, "--bps"},
      {"--bps 24OO" + cells, "--bps"},
      {"--png " + Path("same") + " --gif " + Path("same"), "--gif"},
      // The art could be written, the recording not: neither may be left.
      {"--ans " + Path("x.ans") + " --cast " + Path("no/such.cast"), "--cast"},
  };
  for (const BadArgument& c : cases) {
    EXPECT_EQ(RunWith(c.environment, c.arguments), 2) << c.arguments;
    EXPECT_EQ(errors_.find("bannerad-capture: " + std::string(c.named) + ": "), 0u)
        << c.arguments << ": " << errors_;
    EXPECT_EQ(std::count(errors_.begin(), errors_.end(), '\n'), 1) << errors_;
    EXPECT_EQ(FilesLeft(), 0) << c.arguments;
    if (c.secret != nullptr) {
      EXPECT_EQ(errors_.find(c.secret), std::string::npos) << errors_;
    }
  }
}

}  // namespace
