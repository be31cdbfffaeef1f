// What the drop file names: a serial line's descriptor, used raw and given back with its modes,
// and the files and handles a door cannot use, each refused with one line and status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bannerad/tests/door_fixture.h"

using namespace bannerad;
using namespace term;

namespace {

// DOOR32.SYS comm type 1: a serial line's descriptor, here a pseudo-terminal's: raw bytes
// both ways, 03h as data, the line's modes as they were at the end; a hang-up (the far end
// closed: EIO) is the caller gone.
TEST(SerialDoor, RawBytesOnTheHandleAndItsModesBackAtTheEnd) {
  for (const bool hangUp : {false, true}) {
    SCOPED_TRACE(hangUp ? "hang-up" : "break");
    int far = -1, line = -1;
    ASSERT_EQ(openpty(&far, &line, nullptr, nullptr, nullptr), 0);
    fcntl(far, F_SETFD, FD_CLOEXEC);
    fcntl(line, F_SETFD, FD_CLOEXEC);
    termios before{};
    ASSERT_EQ(tcgetattr(line, &before), 0);
    Folder folder;
    folder.Write("door32.sys", Door32(1, kSocketFd, 10, 1));
    Door door;
    StartDoor(door, {"--dropfile", folder.path}, -1, -1, {{kSocketFd, line}});
    std::string received;
    ReadUntil(far, received, 5, MarqueeRuns);
    ASSERT_TRUE(MarqueeRuns(received));
    const Clock::time_point at = Clock::now();
    if (hangUp) {
      close(far);
    } else {
      ASSERT_EQ(write(far, "\x03", 1), 1);
    }
    const std::optional<int> status = door.Wait(2);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, hangUp ? 1 : 255) << door.errText;
    EXPECT_LT(SecondsSince(at), 1.0);
    if (!hangUp) {
      // A line that was hung up has no modes left to read.
      termios after{};
      ASSERT_EQ(tcgetattr(line, &after), 0);
      EXPECT_EQ(after.c_lflag, before.c_lflag);
      EXPECT_EQ(after.c_iflag, before.c_iflag);
      EXPECT_EQ(after.c_oflag, before.c_oflag);
      ReadUntil(far, received, 0.3, [](const std::string&) { return false; });
      EXPECT_TRUE(ShowsABrokenOffAd(received, false));
      close(far);
    }
    close(line);
  }
}

// Malformed drop files and handles: one line naming the file and what is wrong, status 2,
// and nothing sent to the caller.
TEST(DropFileDoor, WhatCannotBeUsedEndsWithOneLineAndStatus2) {
  Folder folder;
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  // A socket that listens on 127.0.0.1 and so has no caller.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in loopback{};
  loopback.sin_family = AF_INET;
  loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  const struct {
    std::string name, text;
    int inherit;  // put at kSocketFd in the door; -1 for none
    std::string message;
  } cases[] = {
      {"DOOR32.SYS", "2\r\n5\r\n38400\r\n", -1,
       "line 9 (minutes left) is missing: the file has 3 lines"},
      {"door32.sys", Door32(2, kSocketFd, 10, 1).replace(0, 1, "two"), -1,
       "line 1 (comm type): 'two' is not a number"},
      {"DOOR.SYS", "COM1:\r\n2400\r\n", -1,
       "line 19 (minutes left) is missing: the file has 2 lines"},
      {"DORINFO1.DEF", "B\nS\nO\nCOM1\n2400 BAUD,N,8,1\n0\nJ\nC\nD\n1\n10\nforever\n", -1,
       "line 12 (minutes left): 'forever' is not a number"},
      {"CHAIN.TXT", "1\n", -1, "line 16 (seconds left) is missing: the file has 1 line"},
      {"DOOR32.SYS", Door32(2, kSocketFd, 10, 1), pipeEnds[0],
       "line 2 (comm handle): descriptor 5 is not a socket"},
      {"DOOR32.SYS", Door32(2, kSocketFd, 10, 1), -1,
       "line 2 (comm handle): descriptor 5 is not open"},
      {"DOOR32.SYS", Door32(2, kSocketFd, 10, 1), listener,
       "line 2 (comm handle): descriptor 5 is not a connected socket"},
      {"DOOR32.SYS", Door32(1, kSocketFd, 10, 1), -1,
       "line 2 (comm handle): descriptor 5 is not open"},
      {"door.txt", "COM1:\n", -1,
       "is not a drop file the ad reads: DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT"},
      {"", "", -1, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string path =
        c.name.empty() ? folder.path + "/none/DOOR32.SYS" : folder.Write(c.name, c.text);
    Door door;
    std::vector<std::pair<int, int>> inherited;
    if (c.inherit >= 0) inherited.push_back({kSocketFd, c.inherit});
    StartDoor(door, {"--dropfile", path}, -1, -1, inherited);
    const std::optional<int> status = door.Wait(5);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 2);
    EXPECT_EQ(door.errText, "bannerad: " + path + ": " + c.message + "\n");
    EXPECT_EQ(door.outText, "");
  }
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  close(listener);
}

}  // namespace
