// The caller's line speed as each drop file gives it, which the tunnel's door draws by: a
// speed the reader cannot use is unknown (0), never a fault.
#include <gtest/gtest.h>

#include <string>

#include "door/drop_file.h"

using namespace door;

namespace {

std::string Door32(const std::string& speed) {
  return "2\r\n5\r\n" + speed + "\r\nBBS\r\n1\r\nJo\r\nJo\r\n10\r\n30\r\n1\r\n1\r\n";
}
std::string DoorSys(const std::string& speed) {
  return "COM1:\r\n" + speed +
         "\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nY\r\nY\r\nJo\r\nX\r\n1\r\n1\r\nS\r\n1\r\n1\r\n"
         "01/01/94\r\n1800\r\n30\r\nGR\r\n";
}
std::string Dorinfo(const std::string& speed) {
  return "BBS\r\nSYS\r\nOP\r\nCOM1\r\n" + speed +
         "\r\n0\r\nJO\r\nCALLER\r\nDAYTON\r\n1\r\n30\r\n45\r\n";
}

TEST(DropFileSpeed, EachFileGivesTheCallersSpeedAndAnUnreadableOneIsUnknown) {
  const struct Case {
    const char* what;
    DropFileKind kind;
    std::string text;
    uint32_t bps;
  } cases[] = {
      {"DOOR32.SYS line 3", DropFileKind::kDoor32Sys, Door32("9600"), 9600},
      {"DOOR32.SYS local", DropFileKind::kDoor32Sys, Door32("0"), 0},
      {"DOOR32.SYS fast", DropFileKind::kDoor32Sys, Door32(" 115200 "), 115200},
      {"DOOR32.SYS no number", DropFileKind::kDoor32Sys, Door32("fast"), 0},
      {"DOOR.SYS line 2", DropFileKind::kDoorSys, DoorSys("2400"), 2400},
      {"DOOR.SYS blank", DropFileKind::kDoorSys, DoorSys(""), 0},
      {"DORINFO with its settings", DropFileKind::kDorinfoDef, Dorinfo("9600 BAUD,N,8,1"), 9600},
      {"DORINFO local", DropFileKind::kDorinfoDef, Dorinfo("0 BAUD,N,8,1"), 0},
      {"DORINFO 38400", DropFileKind::kDorinfoDef, Dorinfo("38400 BAUD,N,8,1"), 38400},
  };
  for (const Case& c : cases) {
    std::string problem;
    const std::optional<DropFile> drop = ParseDropFile(c.kind, c.text, problem);
    ASSERT_TRUE(drop) << c.what << ": " << problem;
    EXPECT_EQ(drop->bps, c.bps) << c.what;
  }
}

}  // namespace
