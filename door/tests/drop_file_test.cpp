// The drop-file reader over files as boards write them, with their deviations, and over
// files it cannot use, each refused with the line and what is wrong there.
#include "door/drop_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace door;

namespace {

// "a|b|c" as lines ended by eol.
std::string Lines(const std::string& bars, const std::string& eol = "\r\n") {
  std::string text;
  size_t start = 0;
  for (;;) {
    const size_t bar = bars.find('|', start);
    text += bars.substr(start, bar - start) + eol;
    if (bar == std::string::npos) return text;
    start = bar + 1;
  }
}

// A DOOR.SYS of its 20 first lines, with the comm port, the two times and the graphics given.
std::string DoorSys(const std::string& port, const std::string& seconds, const std::string& minutes,
                    const std::string& graphics) {
  return Lines(port +
               "|2400|8|1|19200|Y|Y|Y|Y|Jo Caller|Dayton, OH|555-1212|555-1212|SECRET|110|5|"
               "03/14/94|" +
               seconds + "|" + minutes + "|" + graphics);
}

// A DORINFO1.DEF with the comm port, graphics and minutes given.
std::string Dorinfo(const std::string& port, const std::string& graphics,
                    const std::string& minutes) {
  return Lines("GLOAMWARDHOLLOW|SYS|OP|" + port + "|2400 BAUD,N,8,1|0|JO|CALLER|DAYTON, OH|" +
               graphics + "|110|" + minutes + "|-1");
}

// A CHAIN.TXT with the screen, ANSI, remote and seconds given.
std::string Chain(const std::string& columns, const std::string& rows, const std::string& ansi,
                  const std::string& remote, const std::string& seconds) {
  return Lines("1|JO|Jo Caller||30|M|0|03/14/94|" + columns + "|" + rows + "|110|0|0|" + ansi +
                   "|" + remote + "|" + seconds + "|C:\\GFILES\\|C:\\DATA\\|940314.LOG|2400|1",
               "\n");
}

const std::string kDoor32Telnet = Lines("2|5|38400|Wirestem 2.4|1|Jo Caller|jo|255|58|1|1");

TEST(DropFile, RealFilesWithTheirDeviationsGiveTheCall) {
  const struct Case {
    const char* what;
    DropFileKind kind;
    std::string text;
    DropLine line;
    int handle;
    int64_t seconds;
    bool ansi;
    int columns = 0, rows = 0;
  } cases[] = {
      {"door32 telnet, CR LF", DropFileKind::kDoor32Sys, kDoor32Telnet, DropLine::kTelnet, 5,
       58 * 60, true},
      {"door32 local ASCII, LF", DropFileKind::kDoor32Sys,
       Lines("0|0|0|Wirestem 2.4|1|Jo|jo|10|30|0|1", "\n"), DropLine::kLocal, -1, 30 * 60, false},
      {"door32 serial, RIP", DropFileKind::kDoor32Sys, Lines("1|4|2400|X|1|Jo|jo|10|30|3|1"),
       DropLine::kSerial, 4, 30 * 60, true},
      {"door32 blanks around values, blank and extra lines after", DropFileKind::kDoor32Sys,
       Lines(" 2 |\t7\t|38400|X|1|Jo|jo|255| 120 |1|1|||extra|"), DropLine::kTelnet, 7, 120 * 60,
       true},
      {"door32 without emulation and node lines", DropFileKind::kDoor32Sys,
       Lines("2|5|38400|X|1|Jo|jo|255|10"), DropLine::kTelnet, 5, 600, true},
      {"door32 unlimited time, clamped", DropFileKind::kDoor32Sys,
       Lines("2|5|38400|X|1|Jo|jo|255|999999999999999999999999|1|1"), DropLine::kTelnet, 5,
       kMaxSecondsLeft, true},
      {"door32 time already used up", DropFileKind::kDoor32Sys,
       Lines("2|5|38400|X|1|Jo|jo|255|-3|1|1"), DropLine::kTelnet, 5, 0, true},
      {"door32 with a byte-order mark, lone CR line ends and a DOS end of file",
       DropFileKind::kDoor32Sys,
       "\xEF\xBB\xBF" + Lines("2|5|38400|X|1|Jo|jo|255|9|1|1", "\r") + "\x1a", DropLine::kTelnet, 5,
       540, true},
      {"door.sys remote, seconds win over minutes", DropFileKind::kDoorSys,
       DoorSys("COM1:", "7560", "126", "GR"), DropLine::kBoard, -1, 7560, true},
      {"door.sys local, lower case, no graphics", DropFileKind::kDoorSys,
       DoorSys("com0", "60", "1", "ng"), DropLine::kLocal, -1, 60, false},
      {"door.sys seconds no number, minutes serve", DropFileKind::kDoorSys,
       DoorSys("COM2:", "n/a", "5", "GR"), DropLine::kBoard, -1, 300, true},
      {"door.sys 7-bit caller", DropFileKind::kDoorSys, DoorSys("COM1:", "90", "1", "7E"),
       DropLine::kBoard, -1, 90, false},
      {"door.sys seconds far beyond a day", DropFileKind::kDoorSys,
       DoorSys("COM1:", "4294967295", "71582788", "GR"), DropLine::kBoard, -1, kMaxSecondsLeft,
       true},
      {"dorinfo remote ANSI", DropFileKind::kDorinfoDef, Dorinfo("COM2", "1", "45"),
       DropLine::kBoard, -1, 45 * 60, true},
      {"dorinfo local ASCII with a colon", DropFileKind::kDorinfoDef, Dorinfo("COM0:", "0", "20"),
       DropLine::kLocal, -1, 20 * 60, false},
      {"chain.txt, seconds with a fraction", DropFileKind::kChainTxt,
       Chain("80", "25", "1", "1", "3599.75"), DropLine::kBoard, -1, 3599, true, 80, 25},
      {"chain.txt, a wide screen, no ANSI, at the console", DropFileKind::kChainTxt,
       Chain("300", "50", "0", "0", "3.0"), DropLine::kLocal, -1, 3, false, 255, 50},
      {"chain.txt, screen unknown", DropFileKind::kChainTxt, Chain("0", "", "1", "1", "600"),
       DropLine::kBoard, -1, 600, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string problem;
    const std::optional<DropFile> drop = ParseDropFile(c.kind, c.text, problem);
    ASSERT_TRUE(drop) << problem;
    EXPECT_EQ(drop->line, c.line);
    EXPECT_EQ(drop->handle, c.handle);
    EXPECT_EQ(drop->secondsLeft, c.seconds);
    EXPECT_EQ(drop->ansi, c.ansi);
    EXPECT_EQ(drop->columns, c.columns);
    EXPECT_EQ(drop->rows, c.rows);
  }
}

TEST(DropFile, WhatCannotBeUsedIsRefusedWithItsLine) {
  const struct Case {
    DropFileKind kind;
    std::string text;
    const char* problem;
  } cases[] = {
      {DropFileKind::kDoor32Sys, "", "line 1 (comm type) is missing: the file has 0 lines"},
      {DropFileKind::kDoor32Sys, Lines("2|5|38400"),
       "line 9 (minutes left) is missing: the file has 3 lines"},
      {DropFileKind::kDoor32Sys, Lines("2"),
       "line 2 (comm handle) is missing: the file has 1 line"},
      {DropFileKind::kDoor32Sys, Lines("telnet|5|38400|X|1|Jo|jo|255|58|1|1"),
       "line 1 (comm type): 'telnet' is not a number"},
      {DropFileKind::kDoor32Sys, Lines("3|5|38400|X|1|Jo|jo|255|58|1|1"),
       "line 1 (comm type): '3' is none of 0 (local), 1 (serial) and 2 (telnet)"},
      // A value is quoted as the file holds it, not as the number it was read as.
      {DropFileKind::kDoor32Sys, Lines("99999999999999999999|5|38400|X|1|Jo|jo|255|58|1|1"),
       "line 1 (comm type): '99999999999999999999' is none of 0 (local), 1 (serial) and 2 "
       "(telnet)"},
      {DropFileKind::kDoor32Sys, Lines("2|99999999999999999999|38400|X|1|Jo|jo|255|58|1|1"),
       "line 2 (comm handle): '99999999999999999999' is no descriptor number"},
      // Bytes that are no UTF-8 (9Bh is the 8-bit CSI) are escaped as control bytes are.
      {DropFileKind::kDoor32Sys, Lines("2|5|38400|X|1|Jo|jo|255|\x9B" "2J\xFF|1|1"),
       "line 9 (minutes left): '\\x9B2J\\xFF' is not a number"},
      {DropFileKind::kDoor32Sys, Lines("2||38400|X|1|Jo|jo|255|58|1|1"),
       "line 2 (comm handle): '' is not a number"},
      {DropFileKind::kDoor32Sys, Lines("2|-1|38400|X|1|Jo|jo|255|58|1|1"),
       "line 2 (comm handle): '-1' is no descriptor number"},
      {DropFileKind::kDoor32Sys, Lines("2|0x1F4|38400|X|1|Jo|jo|255|58|1|1"),
       "line 2 (comm handle): '0x1F4' is not a number"},
      {DropFileKind::kDoor32Sys, Lines("2|5|38400|X|1|Jo|jo|255|lots|1|1"),
       "line 9 (minutes left): 'lots' is not a number"},
      {DropFileKind::kDoor32Sys, Lines("2|5|38400|X|1|Jo|jo|255|12 min|1|1"),
       "line 9 (minutes left): '12 min' is not a number"},
      {DropFileKind::kDoor32Sys, Lines("2|5|38400|X|1|Jo|jo|255|58|ANSI|1"),
       "line 10 (emulation): 'ANSI' is not a number"},
      {DropFileKind::kDoorSys, DoorSys("PORT1", "60", "1", "GR"),
       "line 1 (comm port): 'PORT1' is not COMn: (COM0: is local)"},
      {DropFileKind::kDoorSys, DoorSys("COM1:", "soon", "later", "GR"),
       "line 18 (seconds left): 'soon' is not a number"},
      {DropFileKind::kDoorSys, Lines("COM1:|2400|8|1|19200"),
       "line 19 (minutes left) is missing: the file has 5 lines"},
      {DropFileKind::kDoorSys, DoorSys("COM1:", "60", "1", "VGA"),
       "line 20 (graphics): 'VGA' is none of GR, NG and 7E"},
      {DropFileKind::kDorinfoDef, Dorinfo("serial", "1", "45"),
       "line 4 (comm port): 'serial' is not COMn: (COM0: is local)"},
      {DropFileKind::kDorinfoDef, Lines("BBS|SYS|OP|COM1|2400 BAUD,N,8,1|0|JO|CALLER|DAYTON|1"),
       "line 12 (minutes left) is missing: the file has 10 lines"},
      {DropFileKind::kChainTxt, Chain("80", "25", "1", "1", "soon"),
       "line 16 (seconds left): 'soon' is not a number"},
      {DropFileKind::kChainTxt, Chain("wide", "25", "1", "1", "60"),
       "line 9 (screen columns): 'wide' is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    std::string problem;
    EXPECT_FALSE(ParseDropFile(c.kind, c.text, problem));
    EXPECT_EQ(problem, c.problem);
  }
}

TEST(DropFile, KnownByItsNameInAnyLetterCase) {
  const struct {
    const char* name;
    std::optional<DropFileKind> kind;
  } cases[] = {
      {"DOOR32.SYS", DropFileKind::kDoor32Sys},
      {"door32.sys", DropFileKind::kDoor32Sys},
      {"Door.Sys", DropFileKind::kDoorSys},
      {"DORINFO1.DEF", DropFileKind::kDorinfoDef},
      {"dorinfo3.def", DropFileKind::kDorinfoDef},
      {"chain.TXT", DropFileKind::kChainTxt},
      {"DORINFO.DEF", std::nullopt},
      {"DOOR32.SYS.bak", std::nullopt},
      {"door.txt", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DropFileKindOf(c.name), c.kind) << c.name;
}

// A folder is searched in the order DOOR32.SYS, DOOR.SYS, DORINFO1.DEF, CHAIN.TXT, whatever
// the letter case the board wrote the names in.
TEST(DropFile, AFolderGivesTheFirstDropFileInIt) {
  char folder[] = "/tmp/bannerad-drop-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  std::ofstream(dir + "/Chain.Txt") << Chain("80", "25", "1", "1", "60");
  cli::ArgumentProblem problem;
  std::optional<DropFile> drop = ReadDropFile(dir, problem);
  ASSERT_TRUE(drop) << problem.message;
  EXPECT_EQ(drop->kind, DropFileKind::kChainTxt);
  std::ofstream(dir + "/door32.sys") << kDoor32Telnet;
  drop = ReadDropFile(dir + "/", problem);
  ASSERT_TRUE(drop) << problem.message;
  EXPECT_EQ(drop->kind, DropFileKind::kDoor32Sys);
  EXPECT_EQ(drop->handle, 5);
  // A fault names the file found, not the folder.
  std::ofstream(dir + "/door32.sys") << "2\n";
  EXPECT_FALSE(ReadDropFile(dir, problem));
  EXPECT_EQ(problem.argument, dir + "/door32.sys");
  EXPECT_EQ(problem.message, "line 2 (comm handle) is missing: the file has 1 line");
  std::remove((dir + "/door32.sys").c_str());
  std::remove((dir + "/Chain.Txt").c_str());
  EXPECT_FALSE(ReadDropFile(dir, problem));
  EXPECT_EQ(problem.message, "holds none of DOOR32.SYS, DOOR.SYS, DORINFO1.DEF and CHAIN.TXT");
  rmdir(folder);
}

}  // namespace
