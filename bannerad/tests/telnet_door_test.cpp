// The door on a telnet connection, TCP on 127.0.0.1 or a socket pair, as a board hands it over:
// code page 437 with 0FFh doubled, the break only on a 03h of data, every way the caller can go,
// and plain text for a caller without ANSI.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "bannerad/tests/door_fixture.h"
#include "term/plain_writer.h"

using namespace bannerad;
using namespace term;

namespace {

// A connected pair of TCP sockets on 127.0.0.1: the caller's end and the board's.
void TcpPair(int& caller, int& board) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  board = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(board, 0);
  close(listener);
}

// The data of what a telnet peer sent: IAC IAC is one 0FFh; any other command is reported.
std::string TelnetData(const std::string& bytes, int& commands) {
  std::string data;
  commands = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<uint8_t>(bytes[i]) != 0xFF) {
      data += bytes[i];
    } else if (i + 1 < bytes.size() && static_cast<uint8_t>(bytes[i + 1]) == 0xFF) {
      data += bytes[++i];
    } else {
      ++commands;
    }
  }
  return data;
}

// A board file whose name holds a no-break space, code 0FFh, which telnet must send doubled.
std::string BoardWithFF(const Folder& folder) {
  std::ifstream in(BOARDS_DIR "/gloamwardhollow.toml");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string name = "name = \"Gloamwardhollow\"";
  text.replace(text.find(name), name.size(), "name = \"Gloam\\u00a0hollow\"");
  return folder.Write("ff.toml", text);
}

TEST(TelnetDoor, SendsCodePage437AndBreaksOnlyOnA03hOfData) {
  Folder folder;
  const std::string board = BoardWithFF(folder);
  folder.Write("door32.sys", Door32(2, kSocketFd, 10, 1));
  int caller = -1, boardEnd = -1;
  TcpPair(caller, boardEnd);
  Door door;
  StartDoor(door, {"--dropfile", folder.path, "--board", board}, -1, -1, {{kSocketFd, boardEnd}},
            {{"LANG", "en_US.UTF-8"}});
  close(boardEnd);
  std::string received;
  ReadUntil(caller, received, 5, MarqueeRuns);
  ASSERT_TRUE(MarqueeRuns(received)) << received.size() << " bytes";
  // Commands and options whose bytes hold 03h: WILL SGA (option 3), a window size of 80 x 3
  // in a subnegotiation, DO ECHO, a NOP, and a data 0FFh.
  using std::string_literals::operator""s;
  const std::string commands =
      "\xFF\xFB\x03"
      "\xFF\xFA\x1F\x00\x50\x00\x03\xFF\xF0"
      "\xFF\xFD\x01"
      "\xFF\xF1"
      "\xFF\xFF"s;
  ASSERT_EQ(write(caller, commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
  ReadUntil(caller, received, 0.7, [](const std::string&) { return false; });
  EXPECT_FALSE(door.Wait(0)) << "ended on telnet commands: " << door.errText;
  ASSERT_EQ(write(caller, "x\x03", 2), 2);
  const Clock::time_point pressed = Clock::now();
  const std::optional<int> status = door.Wait(2);
  ASSERT_TRUE(status) << "still running after the break";
  EXPECT_EQ(*status, 255) << door.errText;
  EXPECT_LT(SecondsSince(pressed), 1.0);
  ReadUntil(caller, received, 1, [](const std::string&) { return false; });
  close(caller);

  int sentCommands = 0;
  const std::string data = TelnetData(received, sentCommands);
  EXPECT_EQ(sentCommands, 0) << "the door answered or sent telnet commands";
  EXPECT_NE(received.find("Gloam\xFF\xFFhollow"), std::string::npos) << "0FFh not doubled";
  EXPECT_NE(data.find('\xFE'), std::string::npos) << "the separator is not the code page 437 byte";
  EXPECT_EQ(data.find("\xE2\x96\xA0"), std::string::npos) << "UTF-8 on a door";
  EXPECT_TRUE(ShowsABrokenOffAd(data, false, board));
  EXPECT_EQ(door.outText, "") << "the door wrote on its own terminal";
}

// Every way a caller goes, over TCP and over a socket pair: the door ends within a second
// with status 1 and says so on standard error.
TEST(TelnetDoor, TheCallerGoneEndsItWithinASecond) {
  const struct {
    const char* what;
    bool tcp;
    std::function<void(int)> hangUp;
  } cases[] = {
      {"closed", true, [](int fd) { close(fd); }},
      {"reset", true,
       [](int fd) {
         const linger abort{1, 0};
         setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
         close(fd);
       }},
      {"input ended", true, [](int fd) { shutdown(fd, SHUT_WR); }},
      {"socket pair closed", false, [](int fd) { close(fd); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    folder.Write("DOOR32.SYS", Door32(2, kSocketFd, 10, 1));
    int caller = -1, board = -1;
    if (c.tcp) {
      TcpPair(caller, board);
    } else {
      int pair[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
      caller = pair[0];
      board = pair[1];
    }
    Door door;
    StartDoor(door, {"--dropfile", folder.path + "/DOOR32.SYS"}, -1, -1, {{kSocketFd, board}});
    close(board);
    std::string received;
    ReadUntil(caller, received, 5, MarqueeRuns);
    ASSERT_TRUE(MarqueeRuns(received));
    const Clock::time_point gone = Clock::now();
    c.hangUp(caller);
    const std::optional<int> status = door.Wait(2);
    ASSERT_TRUE(status) << "still running 2 s after the caller went";
    EXPECT_EQ(*status, 1);
    EXPECT_LT(SecondsSince(gone), 1.0);
    EXPECT_EQ(door.errText, "bannerad: the caller's line is gone\n");
    if (std::string(c.what) == "input ended") close(caller);
  }
}

// A subnegotiation longer than the telnet buffer holds (16 KiB, whatever its length beyond)
// cannot come from a terminal: the caller is taken to be gone, and an 03h inside it is never
// the break.
TEST(TelnetDoor, AnOverlongSubnegotiationIsTheCallerGoneNeverABreak) {
  for (const size_t length : {17000u, 70000u}) {
    SCOPED_TRACE(length);
    Folder folder;
    folder.Write("DOOR32.SYS", Door32(2, kSocketFd, 10, 1));
    int caller = -1, board = -1;
    TcpPair(caller, board);
    Door door;
    StartDoor(door, {"--dropfile", folder.path}, -1, -1, {{kSocketFd, board}});
    close(board);
    std::string received;
    ReadUntil(caller, received, 5, MarqueeRuns);
    ASSERT_TRUE(MarqueeRuns(received));
    const std::string attack = "\xFF\xFA\x18" + std::string(length, 'a') + "\x03";
    for (size_t at = 0; at < attack.size();) {
      const ssize_t n = write(caller, attack.data() + at, attack.size() - at);
      if (n <= 0) break;  // the door has gone, as it should
      at += static_cast<size_t>(n);
    }
    const std::optional<int> status = door.Wait(2);
    ASSERT_TRUE(status) << "still running after the overlong subnegotiation";
    EXPECT_EQ(*status, 1) << door.errText;
    EXPECT_EQ(door.errText, "bannerad: the caller's line is gone\n");
    close(caller);
  }
}

// A caller who hangs up before the door has started is gone as well, not a fault of the board's
// setup: closed or reset, the door ends with status 1 and the same line.
TEST(TelnetDoor, ACallerGoneBeforeTheStartIsTheCallerGone) {
  const struct {
    const char* what;
    bool reset;
  } cases[] = {{"closed", false}, {"reset", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    folder.Write("DOOR32.SYS", Door32(2, kSocketFd, 10, 1));
    int caller = -1, board = -1;
    TcpPair(caller, board);
    if (c.reset) {
      const linger abort{1, 0};
      setsockopt(caller, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    close(caller);
    // The hang-up has reached the board's end before the door is started on it.
    pollfd p{board, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    Door door;
    StartDoor(door, {"--dropfile", folder.path + "/DOOR32.SYS"}, -1, -1, {{kSocketFd, board}});
    close(board);
    const std::optional<int> status = door.Wait(2);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(door.errText, "bannerad: the caller's line is gone\n");
  }
}

// Emulation 0: the screen's text without a single escape, the separator as a plain
// character, then the marquee's steps as plain text.
TEST(TelnetDoor, AnAsciiCallerGetsPlainText) {
  Folder folder;
  folder.Write("door32.sys", Door32(2, kSocketFd, 10, 0));
  int caller = -1, board = -1;
  TcpPair(caller, board);
  Door door;
  StartDoor(door, {"--dropfile", folder.path + "/door32.sys", "--utf8"}, -1, -1,
            {{kSocketFd, board}});
  close(board);
  std::string received;
  ReadUntil(caller, received, 5, [](const std::string& bytes) {
    return std::count(bytes.begin(), bytes.end(), '\r') >= 18 + 3;  // the screen, three steps
  });
  close(caller);
  EXPECT_TRUE(door.Wait(2));
  for (const char c : received) {
    const auto b = static_cast<uint8_t>(c);
    ASSERT_TRUE((b >= 0x20 && b < 0x7F) || b == '\r' || b == '\n' || b == '\b') << int{b};
  }
  for (Wrap wrap : {Wrap::kDeferred, Wrap::kImmediate}) {
    VtScreen vt(80, 25, wrap);
    vt.Feed(received);
    const Model model = ModelAfterBreak(1);
    for (int r = 1; r <= 17; ++r) {
      std::string text;
      for (int c = 0; c < 79; ++c)
        text += PlainWriter::PlainCharacter(model.cells[((r - 1) * 80 + c) * 2]);
      text.erase(text.find_last_not_of(' ') + 1);
      EXPECT_EQ(vt.RowText(r), text) << "row " << r;
    }
    EXPECT_NE(vt.RowText(4).find(" * 144OO/288OO * "), std::string::npos);
    EXPECT_EQ(vt.RowText(18).substr(23, 1), "[");
    EXPECT_EQ(vt.RowText(18).substr(51, 1), "]");
  }
}

}  // namespace
