// bannerad in a terminal of its own, on a pseudo-terminal, beside the door on pipes: which
// characters each sends, by the locale's name and by --cp437.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "bannerad/tests/door_fixture.h"

using namespace bannerad;
using namespace term;

namespace {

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
