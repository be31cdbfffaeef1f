// What the door tests share, for the real bannerad as a board starts it: a folder of the test's
// own for the drop file, the door started with the board's end of the caller's connection
// inherited under the number the drop file names, and reading what it sends as the caller does.
// What arrives is replayed on a terminal model of either wrap and compared cell by cell with the
// ad's own cells for the same break.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bannerad/bannerad.h"
#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "term/terminal_query.h"
#include "term/tests/vt_screen.h"

namespace bannerad {

using Clock = std::chrono::steady_clock;
constexpr int kSocketFd = 5;  // where the board puts the caller's socket in the door

inline double SecondsSince(Clock::time_point start) {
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

inline std::string Door32(int commType, int handle, int minutes, int emulation) {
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
inline void StartDoor(Door& door, const std::vector<std::string>& args, int stdinFd = -1,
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

// Reads from fd into bytes until done(bytes) or seconds have passed.
inline void ReadUntil(int fd, std::string& bytes, double seconds,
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

struct Model {
  std::vector<uint8_t> cells;
  int column, row;
};

// The ad's screen after a break during delay k, on the board of boardPath (built-in if empty).
inline Model ModelAfterBreak(uint32_t k, const std::string& boardPath = "") {
  HeadlessHost host({80, 25, 0x07}, k);
  static BannerAd ad;
  StartBannerAd(ad, host, nullptr, *BannerBoardFor(boardPath).board);
  host.RunFrames(ad, k);
  const uint8_t* cells = ScreenCells();
  return {std::vector<uint8_t>(cells, cells + 80 * 25 * 2), CursorColumn(), CursorRow()};
}

// Whether the bytes, on terminals of either wrap, show the screen after a break in one of
// the 51 delays of a marquee cycle. A door that asks the terminal first sends the question
// (term/terminal_query.h), which leaves nothing on the screen of a terminal that does not
// answer: the model takes the screen from what follows it.
inline testing::AssertionResult ShowsABrokenOffAd(std::string_view bytes, bool utf8,
                                                  const std::string& boardPath = "") {
  if (bytes.starts_with(term::QueryBytes())) bytes.remove_prefix(term::QueryBytes().size());
  std::string closest;
  for (term::Wrap wrap : {term::Wrap::kDeferred, term::Wrap::kImmediate}) {
    term::VtScreen vt(80, 25, wrap, utf8);
    vt.Feed(std::string(bytes));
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
inline bool MarqueeRuns(const std::string& bytes) {
  size_t steps = 0;
  for (size_t at = bytes.find("\x1b[@"); at != std::string::npos; at = bytes.find("\x1b[@", at + 1))
    ++steps;
  return steps >= 3;
}

}  // namespace bannerad
