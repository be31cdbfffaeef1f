// Drives tunnelad-capture as its users do: bad arguments, the help, a font from a file, and the
// run itself, whose keys, clock and Esc give the same raw bytes every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tunnelad/font.h"
#include "tunnelad/tests/capture/capture_cli_fixture.h"

namespace tunnelad {

namespace {

namespace fs = std::filesystem;

// Runs the built program through RunCapture and Raw and judges it by its exit status, stderr, the
// files left in dir_ and the raw bytes. Apart from one title cell, no expected screen is stored: a
// run is compared with another run of the same program, such as one ended by Esc with one of fewer
// passes. Each run is a separate process that has ended before its files are read, so runs share
// nothing but the files in dir_.
TEST_F(CaptureCli, BadArgumentsExitTwoNameTheArgumentAndLeaveNoFile) {
  fs::create_directory(dir_ / "adir");
  std::string raw = In("out.raw");
  // One key here and 15 more below make 16 keys, all scripted for pass 1.
  std::string sixteenKeys = "1:+";
  for (int i = 0; i < 15; ++i) sixteenKeys += ",1:+";
  // The name need not have been given: the run with only --passes 5 must complain of --raw. It is
  // looked up anywhere in the message.
  struct Case {
    std::vector<std::string> args;
    std::string named;  // the argument the message must name
  } cases[] = {
      {{"--frobnicate", "--raw", raw}, "--frobnicate"},
      {{"stray", "--raw", raw}, "stray"},
      {{"--raw", raw, "--passes", "abc"}, "--passes"},
      {{"--raw", raw, "--passes", "-1"}, "--passes"},
      {{"--raw", raw, "--passes", "+5"}, "--passes"},
      {{"--raw", raw, "--passes", "1000001"}, "--passes"},
      {{"--raw", raw, "--passes", "99999999999999999999"}, "--passes"},
      {{"--raw", raw, "--passes"}, "--passes"},
      {{"--raw", raw, "--clock", "24:00:00.00"}, "--clock"},
      {{"--raw", raw, "--clock", "12:00"}, "--clock"},
      {{"--raw", raw, "--keys", "3:Home"}, "--keys"},
      {{"--raw", raw, "--keys", "3:++"}, "--keys"},
      {{"--raw", raw, "--keys", "0:Up"}, "--keys"},
      {{"--raw", raw, "--keys", "231:Up"}, "--keys"},
      {{"--raw", raw, "--keys", "11:Up", "--passes", "10"}, "--keys"},
      {{"--raw", raw, "--keys", "5"}, "--keys"},
      {{"--raw", raw, "--keys", "1:Up,,2:Down"}, "--keys"},
      {{"--raw", raw, "--keys", sixteenKeys}, "--keys"},
      {{"--raw", raw, "--scale", "0x6"}, "--scale"},
      {{"--raw", raw, "--scale", "5"}, "--scale"},
      {{"--raw", raw, "--scale", "11x1"}, "--scale"},
      {{"--raw", raw, "--passes", "5", "--passes", "6"}, "--passes"},
      {{"--passes", "5"}, "--raw"},
      {{"--raw", raw, "--png", In("missing/x.png")}, "--png"},
      {{"--raw", raw, "--gif", In("adir")}, "--gif"},
      {{"--raw", raw, "--png="}, "--png"},
      {{"--raw", raw, "--font", In("missing.fnt")}, "--font"},
      {{"--raw", raw, "--font", In("short.fnt")}, "--font"},
      {{"--video", In("out.avi")}, "--video"},
      {{"--video", In("out.mp4.gif")}, "--video"},
      {{"--video", In("missing/out.mp4")}, "--video"},
      {{"--video", In("adir.webm")}, "--video"},
      {{"--raw", raw, "--ans", In("missing/x.ans")}, "--ans"},
      {{"--raw", raw, "--sixel", In("adir")}, "--sixel"},
      {{"--raw", raw, "--cast", In("missing/x.cast")}, "--cast"},
      {{"--cast", In("x.cast"), "--cast-size", "1x25"}, "--cast-size"},
      {{"--cast", In("x.cast"), "--cast-size", "80x1001"}, "--cast-size"},
      {{"--cast", In("x.cast"), "--cast-size", "80"}, "--cast-size"},
  };
  // The ending is one a video may have, so this case turns on the path being a directory. It has
  // to exist before the listing below is taken.
  fs::create_directory(dir_ / "adir.webm");
  // One byte short of a font of 256 glyphs of 8 rows, 2048 bytes. The unnamed stream closes at the
  // end of the statement, so the file is complete before a run reads it.
  std::ofstream(In("short.fnt"), std::ios::binary) << std::string(2047, '\x18');
  // Taken once the test's own entries are in place, so anything a refused run adds or removes
  // shows as a difference.
  const std::set<std::string> before = Listing(dir_);
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a.size() > 40 ? "<long> " : a + " ";
    SCOPED_TRACE(shown);
    RunResult run = RunCapture(c.args);
    // RunCapture gives -1 when the program cannot start or dies by a signal, so a crash does not
    // pass as a refusal.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
    // Must stop the test here: on an empty string find gives npos and size() - 1 wraps to the same
    // value, so the one-line check below would pass.
    ASSERT_FALSE(run.errors.empty());
    // The first newline being the last character means exactly one line, and a finished one.
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
    EXPECT_EQ(Listing(dir_), before);
  }
}

TEST_F(CaptureCli, FontFromAFileDrawsTheText) {
  // Writes 256 x 8 = 2048 bytes, a byte a glyph row, in code order. The stream closes as the
  // lambda returns, so the file is whole when its name is used.
  auto writeFont = [this](const char* name, auto glyphRow) {
    std::ofstream out(In(name), std::ios::binary);
    for (int code = 0; code < 256; ++code)
      for (int row = 0; row < 8; ++row) out.put(static_cast<char>(glyphRow(code, row)));
    return In(name);
  };
  // The built-in font as a file gives the built-in screen.
  const std::string builtIn = writeFont("builtin.fnt", [](int c, int r) { return kFont8x8[c][r]; });
  EXPECT_EQ(Raw({"--passes", "3", "--font", builtIn}), Raw({"--passes", "3"}));
  // A font of solid glyphs fills the title's first cell (row 10, column 10) with its ink.
  const std::string solid = writeFont("solid.fnt", [](int, int) { return 0xFF; });
  auto titleCellIsSolid = [](const Bytes& raw) {
    // Rows and columns count from 1, so cell 10 starts at pixel (10 - 1) * 8 = 72 and ends at 79.
    for (int y = 72; y < 80; ++y)
      for (int x = 72; x < 80; ++x)
        if (raw[y * 320 + x] != 210) return false;
    return true;
  };
  EXPECT_TRUE(titleCellIsSolid(Raw({"--passes", "0", "--font", solid})));
  // The same cell in the built-in font has gaps, which shows that the check above can fail.
  EXPECT_FALSE(titleCellIsSolid(Raw({"--passes", "0"})));
}

TEST_F(CaptureCli, HelpListsEveryOptionAndSucceeds) {
  std::string out = In("help.txt");
  EXPECT_EQ(RunCapture({"--help"}, out.c_str()).status, 0);
  Bytes text = ReadBytes(out);
  std::string usage(text.begin(), text.end());
  for (const char* option : {"--passes", "--clock", "--keys", "--raw", "--png", "--gif", "--video",
                             "--scale", "--font", "--ans", "--sixel", "--cast", "--cast-size"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST_F(CaptureCli, SameArgumentsGiveTheSameRawBytes) {
  const std::vector<std::string> args = {"--passes",    "120",    "--clock",
                                         "23:59:58.00", "--keys", "3:Up,3:+,40:-,41:Down"};
  Bytes first = Raw(args);
  // Raw returns whatever it read even when the run failed, and two empty results would compare
  // equal. A whole file is 64000 pixels and 768 palette bytes.
  ASSERT_EQ(first.size(), kRawSize);
  EXPECT_EQ(Raw(args), first);
  // The keys and the clock reach the ad: leaving them out gives another screen.
  EXPECT_NE(Raw({"--passes", "120", "--clock", "23:59:58.00"}), first);
}

TEST_F(CaptureCli, KeysOfAPassArriveBeforeThatPassPolls) {
  // A key scripted for the last pass still acts in it, and "=" is "+" there.
  Bytes none = Raw({"--passes", "10"});
  // Pass 10 is the last that a run of 10 passes takes a key for; 11:Up is refused in the bad
  // arguments above.
  EXPECT_NE(Raw({"--passes", "10", "--keys", "10:Up"}), none);
  EXPECT_EQ(Raw({"--passes", "10", "--keys", "10:="}), Raw({"--passes", "10", "--keys", "10:+"}));
  // Keys the ad ignores change nothing.
  EXPECT_EQ(Raw({"--passes", "10", "--keys", "2:Left,3:Right,4:x,5:Down"}), none);
}

TEST_F(CaptureCli, EscEndsTheRunWithTheScreenOfThePassBefore) {
  std::string gif = In("run.gif");
  // Without --passes, Esc alone sets the length: it arrives before pass 41 draws, so 40 passes are
  // complete and the key for pass 42 is never reached.
  Bytes ended = Raw({"--keys", "41:Esc,42:Up", "--gif", gif});
  EXPECT_EQ(ended, Raw({"--passes", "40"}));
  GifMovie movie = DecodeGif(gif);
  ASSERT_TRUE(movie.ok);
  // The pass that Esc cuts short adds no frame of its own.
  EXPECT_EQ(movie.frames.size(), 40u);
  // Esc at the first pass: nothing ran, the start-up screen is what there is.
  EXPECT_EQ(Raw({"--keys", "1:Esc"}), Raw({"--passes", "0"}));
}

}  // namespace

}  // namespace tunnelad
