// The real bannerad as a board starts it: the test writes the drop file into a folder of its
// own, opens the caller's connection (TCP on 127.0.0.1, a socket pair, pipes, or a
// pseudo-terminal), starts the door with the board's end of it inherited under the number
// the drop file names, and then acts as the caller: reads what the door sends, sends telnet
// commands and keys, hangs up. What arrives is replayed on a terminal model of either wrap
// and compared cell by cell with the ad's own cells for the same break.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bannerad/bannerad.h"
#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/host.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "term/ansi_writer.h"
#include "term/plain_writer.h"
#include "term/tests/vt_screen.h"

using namespace bannerad;
using namespace term;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSocketFd = 5;  // where the board puts the caller's socket in the door

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A folder of the test's own, removed with what it holds.
struct Folder {
  Folder() {
    char name[] = "/tmp/bannerad-door-XXXXXX";
    path = mkdtemp(name);
  }
  ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(path + "/" + name, std::ios::binary) << text;
    return path + "/" + name;
  }
  std::string path;
};

std::string Door32(int commType, int handle, int minutes, int emulation) {
  std::ostringstream text;
  text << commType << "\r\n"
       << handle << "\r\n38400\r\nTest Board 1.0\r\n1\r\nJo Caller\r\n"
       << "jo\r\n255\r\n"
       << minutes << "\r\n"
       << emulation << "\r\n1\r\n";
  return text.str();
}

// The door as a child process: its standard output and error read by the test.
struct Door {
  pid_t pid = -1;
  int out = -1, err = -1;
  std::string outText, errText;

  ~Door() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
    if (err >= 0) close(err);
  }

  // Reads what has come on standard output and error.
  void Drain() {
    for (auto [fd, text] : {std::pair{out, &outText}, std::pair{err, &errText}}) {
      char bytes[4096];
      ssize_t n;
      while (fd >= 0 && (n = read(fd, bytes, sizeof bytes)) > 0) text->append(bytes, n);
    }
  }

  // The exit status (the signal's number plus 128 for a signal) within seconds, or none.
  std::optional<int> Wait(double seconds) {
    const Clock::time_point start = Clock::now();
    for (;;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        Drain();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (SecondsSince(start) > seconds) return std::nullopt;
      usleep(5000);
    }
  }
};

// Starts bannerad with args. stdinFd and stdoutFd become its standard input and output (-1:
// /dev/null for input, a pipe the test reads for output); each (number, fd) of inherited
// becomes descriptor number in the door. Every other descriptor of the test is closed on exec.
void StartDoor(Door& door, const std::vector<std::string>& args, int stdinFd = -1,
               int stdoutFd = -1, std::vector<std::pair<int, int>> inherited = {},
               const std::map<std::string, std::string>& env = {}) {
  int outPipe[2], errPipe[2];
  ASSERT_EQ(pipe2(outPipe, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
  for (const auto& [name, value] : env) {
    std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name + "="); });
    if (!value.empty()) environment.push_back(name + "=" + value);
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Out of the way of the numbers the door is to see first.
    for (auto& [number, fd] : inherited) fd = fcntl(fd, F_DUPFD_CLOEXEC, 100);
    dup2(stdinFd >= 0 ? stdinFd : devNull, 0);
    dup2(stdoutFd >= 0 ? stdoutFd : outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (const auto& [number, fd] : inherited) dup2(fd, number);
    std::vector<char*> argv = {const_cast<char*>(BANNERAD)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(BANNERAD, argv.data(), envp.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
  fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
  door.pid = pid;
  door.out = outPipe[0];
  door.err = errPipe[0];
}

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

// Reads from fd into bytes until done(bytes) or seconds have passed.
void ReadUntil(int fd, std::string& bytes, double seconds,
               const std::function<bool(const std::string&)>& done) {
  const Clock::time_point start = Clock::now();
  while (!done(bytes) && SecondsSince(start) < seconds) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return;
    bytes.append(chunk, static_cast<size_t>(n));
  }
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

struct Model {
  std::vector<uint8_t> cells;
  int column, row;
};

// The ad's screen after a break during delay k, on the board of boardPath (built-in if empty).
Model ModelAfterBreak(uint32_t k, const std::string& boardPath = "") {
  HeadlessHost host({80, 25, 0x07}, k);
  static BannerAd ad;
  StartBannerAd(ad, host, nullptr, *BannerBoardFor(boardPath).board);
  host.RunFrames(ad, k);
  const uint8_t* cells = ScreenCells();
  return {std::vector<uint8_t>(cells, cells + 80 * 25 * 2), CursorColumn(), CursorRow()};
}

// Whether the bytes, on terminals of either wrap, show the screen after a break in one of
// the 51 delays of a marquee cycle.
testing::AssertionResult ShowsABrokenOffAd(const std::string& bytes, bool utf8,
                                           const std::string& boardPath = "") {
  std::string closest;
  for (Wrap wrap : {Wrap::kDeferred, Wrap::kImmediate}) {
    VtScreen vt(80, 25, wrap, utf8);
    vt.Feed(bytes);
    if (vt.lastColumnWrites != 0 || vt.scrolls != 0)
      return testing::AssertionFailure() << "the last column was written or the screen scrolled";
    bool matched = false;
    for (uint32_t k = 1; k <= 51 && !matched; ++k) {
      const Model model = ModelAfterBreak(k, boardPath);
      const testing::AssertionResult shows = Shows(vt, model.cells.data(), model.column, model.row);
      matched = shows;
      if (!matched && k == 1) closest = shows.message();
    }
    if (!matched)
      return testing::AssertionFailure() << "no model matches; after delay 1: " << closest;
  }
  return testing::AssertionSuccess();
}

// The information screen is out and the marquee has taken a few steps, each with an insert.
bool MarqueeRuns(const std::string& bytes) {
  size_t steps = 0;
  for (size_t at = bytes.find("\x1b[@"); at != std::string::npos; at = bytes.find("\x1b[@", at + 1))
    ++steps;
  return steps >= 3;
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

// The caller's time, from the drop file or --minutes: the ad ends by itself with status 0,
// the colours back and a line saying the time is up.
TEST(StdioDoor, TheCallersTimeEndsIt) {
  const struct {
    const char* what;
    std::string file, text;
    std::vector<std::string> extra;
    double seconds;
  } cases[] = {
      {"DOOR.SYS with 3 seconds left",
       "DOOR.SYS",
       "COM1:\r\n2400\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nY\r\nY\r\nJo\r\nX\r\n1\r\n1\r\nPW\r\n10\r\n"
       "1\r\n01/01/94\r\n3\r\n60\r\nGR\r\n",
       {},
       3},
      {"--minutes 0 over a DOOR32.SYS of 10",
       "DOOR32.SYS",
       Door32(0, 0, 10, 1),
       {"--minutes", "0"},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    std::vector<std::string> args = {"--dropfile", folder.Write(c.file, c.text)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    Door door;
    const Clock::time_point start = Clock::now();
    StartDoor(door, args, input[0]);
    close(input[0]);
    const std::optional<int> status = door.Wait(c.seconds + 2);
    const double took = SecondsSince(start);
    close(input[1]);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 0) << door.errText;
    EXPECT_GE(took, c.seconds);
    EXPECT_LT(took, c.seconds + 1);
    EXPECT_TRUE(door.outText.ends_with("\x1b[0m\r\nYour time is up.\r\n"))
        << door.outText.substr(door.outText.size() > 40 ? door.outText.size() - 40 : 0);
    EXPECT_EQ(door.errText, "");
  }
}

// The end of a door's standard input is the caller gone, also when a 03h came before the
// screen was painted (which the console does not count as a break); so are a hang-up and a
// write that fails.
TEST(StdioDoor, TheEndOfInputAHangUpOrAFailedWriteIsTheCallerGone) {
  enum class Way { kEarlyEnd, kEnd, kHangUp, kFailedWrite };
  const struct {
    const char* what;
    Way way;
  } cases[] = {
      {"03h and the end of input before the screen", Way::kEarlyEnd},
      {"the end of input while the marquee runs", Way::kEnd},
      {"SIGHUP", Way::kHangUp},
      {"the reader of the output gone", Way::kFailedWrite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    if (c.way == Way::kEarlyEnd) {
      ASSERT_EQ(write(input[1], "\x03", 1), 1);
      close(input[1]);
    }
    Door door;
    StartDoor(door, {}, input[0]);
    close(input[0]);
    Clock::time_point gone = Clock::now();
    if (c.way != Way::kEarlyEnd) {
      std::string received;
      ReadUntil(door.out, received, 5, MarqueeRuns);
      ASSERT_TRUE(MarqueeRuns(received));
      gone = Clock::now();
      if (c.way == Way::kEnd) close(input[1]);
      if (c.way == Way::kHangUp) kill(door.pid, SIGHUP);
      if (c.way == Way::kFailedWrite) {
        close(door.out);
        door.out = -1;
      }
    }
    const std::optional<int> status = door.Wait(2);
    ASSERT_TRUE(status) << "still running after the caller went";
    EXPECT_EQ(*status, 1);
    EXPECT_LT(SecondsSince(gone), 1.0);
    EXPECT_EQ(door.errText, "bannerad: the caller's line is gone\n");
    if (c.way != Way::kEarlyEnd && c.way != Way::kEnd) close(input[1]);
  }
}

// A caller who presses Ctrl-C and hangs up at once: the 03h came first, so it is the break,
// shown on the line while its far end still reads.
TEST(StdioDoor, A03hJustBeforeTheEndOfInputIsStillTheBreak) {
  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  Door door;
  StartDoor(door, {}, input[0]);
  close(input[0]);
  std::string received;
  ReadUntil(door.out, received, 5, MarqueeRuns);
  ASSERT_TRUE(MarqueeRuns(received));
  ASSERT_EQ(write(input[1], "\x03", 1), 1);
  close(input[1]);
  const Clock::time_point pressed = Clock::now();
  const std::optional<int> status = door.Wait(2);
  ASSERT_TRUE(status) << "still running after the caller went";
  EXPECT_EQ(*status, 255);
  EXPECT_LT(SecondsSince(pressed), 1.0);
  EXPECT_NE((received + door.outText).find("^C"), std::string::npos);
  EXPECT_EQ(door.errText, "");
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

// --bps: the first screen arrives no faster than the line carries it, and at about its pace.
TEST(StdioDoor, BpsPacesTheOutputAsAModemLine) {
  constexpr uint32_t kBps = 19200;
  // The first screen as the door sends it: the ad's first update, in code page 437.
  HeadlessHost host;
  AnsiWriter writer(80, 25, Charset::kCp437);
  std::string first;
  host.OnShow([&](uint64_t) {
    if (first.empty()) writer.Update(ScreenCells(), CursorColumn(), CursorRow(), first);
  });
  static BannerAd ad;
  StartBannerAd(ad, host, nullptr);
  host.RunFrames(ad, 1);
  ASSERT_GT(first.size(), 1000u);

  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  Door door;
  StartDoor(door, {"--bps", std::to_string(kBps)}, input[0]);
  const Clock::time_point start = Clock::now();
  close(input[0]);
  std::string received;
  ReadUntil(door.out, received, 10,
            [&](const std::string& bytes) { return bytes.size() >= first.size(); });
  const double took = SecondsSince(start);
  close(input[1]);
  ASSERT_GE(received.size(), first.size());
  EXPECT_EQ(received.substr(0, first.size()), first);
  const double lineSeconds = first.size() * 10.0 / kBps;
  RecordProperty("first_screen_bytes", static_cast<int>(first.size()));
  EXPECT_GE(took, lineSeconds * 0.95);
  EXPECT_LT(took, lineSeconds * 3 + 0.5);
}

// In a terminal the locale's name decides, installed or not, and --cp437 overrides it; a
// door started on a pipe sends code page 437 whatever the locale says.
TEST(TerminalDoor, TheLocalesNameOrTheOptionChoosesTheCharacters) {
  const struct {
    const char* what;
    bool terminal;
    std::vector<std::string> args;
    bool utf8;
  } cases[] = {
      {"a terminal in a UTF-8 locale that is not installed", true, {}, true},
      {"the same told --cp437", true, {"--cp437"}, false},
      {"a door on pipes in the same locale", false, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::string, std::string> env = {
        {"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "xx_YY.UTF-8"}};
    std::string received;
    int status = -1;
    if (c.terminal) {
      int master = -1;
      winsize size{25, 80, 0, 0};
      const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        std::vector<char*> argv = {const_cast<char*>(BANNERAD)};
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        char path[] = "PATH=/usr/bin:/bin", lang[] = "LANG=xx_YY.UTF-8";
        char* envp[] = {path, lang, nullptr};
        execve(BANNERAD, argv.data(), envp);
        _exit(127);
      }
      ReadUntil(master, received, 5, MarqueeRuns);
      // Ctrl-C on the terminal is the break.
      ASSERT_EQ(write(master, "\x03", 1), 1);
      ReadUntil(master, received, 1, [](const std::string&) { return false; });
      int raw = 0;
      for (int i = 0; i < 200 && waitpid(pid, &raw, WNOHANG) != pid; ++i) usleep(10000);
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      close(master);
    } else {
      int input[2];
      ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
      Door door;
      StartDoor(door, c.args, input[0], -1, {}, env);
      close(input[0]);
      ReadUntil(door.out, received, 5, MarqueeRuns);
      ASSERT_EQ(write(input[1], "\x03", 1), 1);
      status = door.Wait(2).value_or(-1);
      received += door.outText;
      close(input[1]);
    }
    EXPECT_EQ(status, 255);
    const bool sawUtf8 = received.find("\xE2\x96\xA0") != std::string::npos;
    const bool saw437 = received.find('\xFE') != std::string::npos;
    EXPECT_EQ(sawUtf8, c.utf8);
    EXPECT_EQ(saw437, !c.utf8);
  }
}

}  // namespace
