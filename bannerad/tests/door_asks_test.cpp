// The door asks a telnet caller's terminal which characters it takes, where the drop file says
// ANSI and the command line chooses none: UTF-8 for a terminal that says so, code page 437 for
// one that answers so, nothing, or too late; never a question where an option or a plain-text
// caller decides.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bannerad/tests/door_fixture.h"
#include "term/terminal_query.h"

using namespace bannerad;
using namespace term;

namespace {

// What tmux answers (the cursor one column on after the three bytes of a UTF-8 character), and
// what a BBS terminal does, which shows them as three characters of code page 437.
constexpr const char* kUtf8Answer = "\x1b[25;80R\x1b[1;2R\x1b[?1;2c";
constexpr const char* kCp437Answer = "\x1b[25;80R\x1b[1;4R\x1b[?1;0c";

struct Call {
  const char* what;
  std::vector<std::string> args;
  int emulation;         // the drop file's: 1 ANSI, 0 plain text
  const char* answer;    // what the caller's terminal answers the question with, if asked
  double answerAfter;    // seconds after the question
  bool asked, utf8;      // what should happen
  std::string received;  // what the caller got, its telnet data
  std::optional<int> status;
};

// The call as a board would make it: DOOR32.SYS with the caller's socket; the caller answers,
// watches the marquee run and breaks it with Ctrl-C.
void MakeCall(Call& call) {
  Folder folder;
  folder.Write("door32.sys", Door32(2, kSocketFd, 10, call.emulation));
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  const int caller = ends[0];
  std::vector<std::string> args = {"--dropfile", folder.path};
  args.insert(args.end(), call.args.begin(), call.args.end());
  Door door;
  // The board's own locale says UTF-8: it speaks for no caller.
  StartDoor(door, args, -1, -1, {{kSocketFd, ends[1]}}, {{"LANG", "en_US.UTF-8"}});
  close(ends[1]);
  std::string& got = call.received;
  // The marquee runs on an ANSI screen; a plain one shows the board's name.
  const auto runs = [&call](const std::string& bytes) {
    return call.emulation == 0 ? bytes.find("Gloamwardhollow") != std::string::npos
                               : MarqueeRuns(bytes);
  };
  ReadUntil(caller, got, 5, [&runs](const std::string& bytes) {
    return bytes.find("\x1b[c") != std::string::npos || runs(bytes);
  });
  if (got.starts_with(QueryBytes())) {
    usleep(static_cast<useconds_t>(call.answerAfter * 1e6));
    const std::string answer = call.answer;
    EXPECT_EQ(write(caller, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
  }
  ReadUntil(caller, got, 8, runs);
  EXPECT_EQ(write(caller, "\x03", 1), 1);
  call.status = door.Wait(3);
  ReadUntil(caller, got, 0.3, [](const std::string&) { return false; });
  close(caller);
  // Telnet's doubled 0FFh, of which the built-in board has none, is one.
  for (size_t at = got.find("\xFF\xFF"); at != std::string::npos; at = got.find("\xFF\xFF", at))
    got.erase(at++, 1);
}

TEST(DoorAsks, TheTerminalsAnswerChoosesTheCharactersWhereNothingElseDoes) {
  std::vector<Call> calls = {
      {"a UTF-8 terminal", {}, 1, kUtf8Answer, 0, true, true, {}, {}},
      {"a BBS terminal that answers", {}, 1, kCp437Answer, 0, true, false, {}, {}},
      {"a terminal that answers nothing", {}, 1, "", 0, true, false, {}, {}},
      {"a UTF-8 answer after the wait", {}, 1, kUtf8Answer, 1.5, true, false, {}, {}},
      {"--cp437 to a UTF-8 terminal", {"--cp437"}, 1, kUtf8Answer, 0, false, false, {}, {}},
      {"--utf8", {"--utf8"}, 1, "", 0, false, true, {}, {}},
      {"a plain-text caller", {}, 0, kUtf8Answer, 0, false, false, {}, {}},
  };
  std::vector<std::thread> threads;
  for (Call& call : calls) threads.emplace_back(MakeCall, std::ref(call));
  for (std::thread& t : threads) t.join();
  for (const Call& c : calls) {
    SCOPED_TRACE(c.what);
    const std::string& got = c.received;
    EXPECT_EQ(c.status, 255) << "the break did not end the door";
    EXPECT_EQ(got.starts_with(QueryBytes()), c.asked);
    // One question at the most, and only at the start.
    EXPECT_EQ(got.find("\x1b[6n", c.asked ? QueryBytes().size() : 0), std::string::npos);
    if (c.emulation == 0) {
      EXPECT_EQ(got.find('\x1b'), std::string::npos) << "an escape to a plain-text caller";
      continue;
    }
    EXPECT_EQ(got.find("\xE2\x96\xA0") != std::string::npos, c.utf8) << "the separator in UTF-8";
    EXPECT_EQ(got.find('\xFE') != std::string::npos, !c.utf8) << "the code page 437 separator";
    EXPECT_TRUE(ShowsABrokenOffAd(got, c.utf8));
  }
}

}  // namespace
