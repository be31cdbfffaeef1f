// The text-screen files on a screen of a few cells: the ANSI art's rows and colours and its
// SAUCE record, and the recording's events with their JSON escaping.
#include "term/text_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace term;

namespace {

// Three columns, two rows: "Ab" in bright white on blue then a blank, and a row that fills
// the width, in grey on black with a blinking cell.
constexpr uint8_t kCells[] = {'A', 0x1F, 'b',  0x1F, ' ', 0x07,  //
                              'x', 0x07, 0xFE, 0x07, 'z', 0x87};
constexpr TextScreen kScreen{kCells, 3, 2, 2, 1};

TEST(TextFiles, CellsFileIsTheCellsThenTheCursor) {
  EXPECT_EQ(CellsFile(kScreen),
            std::string(reinterpret_cast<const char*>(kCells), sizeof kCells) + "\x02\x01");
}

TEST(TextFiles, AnsArtTrimsRowsColoursByChangeAndEndsInItsSauceRecord) {
  const std::string ans = AnsFile(kScreen, {"Title", "Author", "Group", "19950301"});
  const std::string art =
      "\x1b[0m"
      "\x1b[0;1;37;44mAb\r\n"  // the blank after it is trimmed; ANSI blue is 4
      "\x1b[0;37;40mx\xFE"     // the row fills the width: no line end
      "\x1b[0;5;37;40mz"
      "\x1b[0m";
  ASSERT_EQ(ans.size(), art.size() + 1 + 128);
  EXPECT_EQ(ans.substr(0, art.size()), art);
  const std::string sauce = ans.substr(art.size() + 1);
  EXPECT_EQ(ans[art.size()], '\x1a');
  EXPECT_EQ(sauce.substr(0, 7 + 35), "SAUCE00Title" + std::string(30, ' '));
  EXPECT_EQ(sauce.substr(42, 20), "Author" + std::string(14, ' '));
  EXPECT_EQ(sauce.substr(82, 8), "19950301");
  EXPECT_EQ(static_cast<uint8_t>(sauce[90]), art.size());
  EXPECT_EQ(sauce.substr(91, 3), std::string(3, '\0'));
  EXPECT_EQ(sauce.substr(96, 4), std::string("\x03\x00\x02\x00", 4));  // width, height
  EXPECT_EQ(sauce.substr(100, 4), std::string(4, '\0'));
  EXPECT_EQ(sauce[104], '\0');  // no comment lines
  // TFlags: letter spacing 10b in bits 1-2, 9-pixel cells; blink, not bright backgrounds.
  EXPECT_EQ(sauce[105], '\x04');
  EXPECT_EQ(sauce.substr(106), "IBM VGA" + std::string(15, '\0'));
}

TEST(TextFiles, CastEventsCarryMillisecondsAndEscapedBytes) {
  std::string cast = CastHeader(80, 25);
  EXPECT_EQ(cast,
            "{\"version\": 2, \"width\": 80, \"height\": 25, \"env\": {\"TERM\": "
            "\"xterm-256color\"}}\n");
  cast.clear();
  AppendCastOutput(0, "a", cast);
  AppendCastOutput(61005, "\x1b[2J\"\\\x7f\r\n\xe2\x96\xa0", cast);
  EXPECT_EQ(cast,
            "[0.000, \"o\", \"a\"]\n"
            "[61.005, \"o\", \"\\u001b[2J\\\"\\\\\\u007f\\u000d\\u000a\xe2\x96\xa0\"]\n");
}

struct PacedEvent {
  uint64_t nowMs;  // when the bytes are handed to the line
  std::string bytes;
};

struct PacedCase {
  const char* what;
  uint32_t bitsPerSecond;
  std::vector<PacedEvent> sent;
  const char* events;  // the recording's lines
};

TEST(TextFiles, PacedCastTimesEachCharacterByWhenItsLastByteArrives) {
  const PacedCase cases[] = {
      {"1000 bit/s: a byte every 10 ms, one event each",
       1000,
       {{0, "ab"}},
       "[0.010, \"o\", \"a\"]\n[0.020, \"o\", \"b\"]\n"},
      {"bytes handed on while the line is busy wait for it",
       1000,
       {{0, "ab"}, {5, "c"}},
       "[0.010, \"o\", \"a\"]\n[0.020, \"o\", \"b\"]\n[0.030, \"o\", \"c\"]\n"},
      {"an idle line starts at once",
       1000,
       {{0, "a"}, {500, "b"}},
       "[0.010, \"o\", \"a\"]\n[0.510, \"o\", \"b\"]\n"},
      {"a UTF-8 character stays whole, stamped with its last byte",
       1000,
       {{100, "\xe2\x96\xa0x"}},
       "[0.130, \"o\", \"\xe2\x96\xa0\"]\n[0.140, \"o\", \"x\"]\n"},
      {"3000 bit/s: 3.33 ms a byte, stamped with the millisecond it arrives in",
       3000,
       {{0, "abc"}},
       "[0.003, \"o\", \"a\"]\n[0.006, \"o\", \"b\"]\n[0.010, \"o\", \"c\"]\n"},
      {"100000 bit/s: the bytes of one millisecond share an event",
       100000,
       {{2, "abcdefghijkl"}},
       "[0.002, \"o\", \"abcdefghi\"]\n[0.003, \"o\", \"jkl\"]\n"},
      {"a long run keeps exact time: 2400 bit/s, 240 bytes a second",
       2400,
       {{3600000, std::string(240, 'x')}},
       nullptr},
  };
  for (const PacedCase& c : cases) {
    PacedCast line(c.bitsPerSecond);
    std::string cast;
    for (const PacedEvent& e : c.sent) line.AppendOutput(e.nowMs, e.bytes, cast);
    if (c.events != nullptr) {
      EXPECT_EQ(cast, c.events) << c.what;
    } else {
      EXPECT_EQ(cast.substr(cast.rfind('[')), "[3601.000, \"o\", \"x\"]\n") << c.what;
      EXPECT_EQ(std::count(cast.begin(), cast.end(), '\n'), 240) << c.what;
    }
  }
}

}  // namespace
