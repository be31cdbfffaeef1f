// The door on its standard input and output, as a board without sockets starts it: the caller's
// time, the caller gone in each way a pipe shows it, Ctrl-C just before the end, and --bps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "bannerad/tests/door_fixture.h"
#include "term/ansi_writer.h"

using namespace bannerad;
using namespace term;

namespace {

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

}  // namespace
