// How the command line, the drop file and the way the ad was started choose its line, its
// characters and its time; the locale's name; and the pace of a modem line.
#include "door/line_plan.h"

#include <gtest/gtest.h>

#include "door/line_pacer.h"

using namespace door;

namespace {

DropFile Drop(DropLine line, int handle = -1, bool ansi = true) {
  DropFile drop;
  drop.line = line;
  drop.handle = handle;
  drop.ansi = ansi;
  drop.secondsLeft = 600;
  return drop;
}

TEST(LinePlan, LineCharactersAndTimeFollowHowTheAdWasStarted) {
  DropFile chain = Drop(DropLine::kBoard);
  chain.columns = 132;
  chain.rows = 50;
  DropFile localChain = chain;
  localChain.line = DropLine::kLocal;
  const struct Case {
    const char* what;
    std::optional<DropFile> drop;
    std::optional<uint32_t> minutes;
    CharsetOption charset;
    bool stdinIsTerminal, localeUtf8;
    LineKind kind;
    int fd;
    bool door;
    LineOutput output;
    std::optional<int64_t> seconds;
    int columns;
  } cases[] = {
      {"a terminal in a UTF-8 locale", std::nullopt, std::nullopt, CharsetOption::kAuto, true, true,
       LineKind::kTerminal, -1, false, LineOutput::kUtf8, std::nullopt, 0},
      {"a terminal in another locale", std::nullopt, std::nullopt, CharsetOption::kAuto, true,
       false, LineKind::kTerminal, -1, false, LineOutput::kCp437, std::nullopt, 0},
      {"a terminal told --cp437", std::nullopt, std::nullopt, CharsetOption::kCp437, true, true,
       LineKind::kTerminal, -1, false, LineOutput::kCp437, std::nullopt, 0},
      {"a terminal told --utf8", std::nullopt, std::nullopt, CharsetOption::kUtf8, true, false,
       LineKind::kTerminal, -1, false, LineOutput::kUtf8, std::nullopt, 0},
      {"a stdio door, whatever the locale", std::nullopt, std::nullopt, CharsetOption::kAuto, false,
       true, LineKind::kStdio, -1, true, LineOutput::kCp437, std::nullopt, 0},
      {"a stdio door told --utf8", std::nullopt, std::nullopt, CharsetOption::kUtf8, false, false,
       LineKind::kStdio, -1, true, LineOutput::kUtf8, std::nullopt, 0},
      {"--minutes without a drop file", std::nullopt, 3, CharsetOption::kAuto, true, true,
       LineKind::kTerminal, -1, false, LineOutput::kUtf8, 180, 0},
      {"a telnet socket", Drop(DropLine::kTelnet, 5), std::nullopt, CharsetOption::kAuto, true,
       true, LineKind::kTelnet, 5, true, LineOutput::kCp437, 600, 0},
      {"a serial handle, --minutes wins", Drop(DropLine::kSerial, 4), 0, CharsetOption::kAuto,
       false, false, LineKind::kSerial, 4, true, LineOutput::kCp437, 0, 0},
      {"a local logon in a terminal", Drop(DropLine::kLocal), std::nullopt, CharsetOption::kAuto,
       true, true, LineKind::kTerminal, -1, false, LineOutput::kUtf8, 600, 0},
      {"a remote caller on a pseudo-terminal", Drop(DropLine::kBoard), std::nullopt,
       CharsetOption::kAuto, true, true, LineKind::kTerminal, -1, true, LineOutput::kCp437, 600, 0},
      {"an ASCII caller, --utf8 or not", Drop(DropLine::kTelnet, 5, false), std::nullopt,
       CharsetOption::kUtf8, false, true, LineKind::kTelnet, 5, true, LineOutput::kPlain, 600, 0},
      {"a CHAIN.TXT caller's screen", chain, std::nullopt, CharsetOption::kAuto, false, false,
       LineKind::kStdio, -1, true, LineOutput::kCp437, 600, 132},
      {"a CHAIN.TXT at the console: the terminal's own size", localChain, std::nullopt,
       CharsetOption::kAuto, true, true, LineKind::kTerminal, -1, false, LineOutput::kUtf8, 600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LinePlan plan = PlanLine(c.drop, c.minutes, c.charset, c.stdinIsTerminal, c.localeUtf8);
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.fd, c.fd);
    EXPECT_EQ(plan.door, c.door);
    EXPECT_EQ(plan.output, c.output);
    EXPECT_EQ(plan.secondsLeft, c.seconds);
    EXPECT_EQ(plan.columns, c.columns);
  }
}

// By name, so that a UTF-8 locale that is not installed still counts.
TEST(LinePlan, AUtf8LocaleIsKnownByItsName) {
  const struct {
    const char* name;
    bool utf8;
  } cases[] = {{"en_US.UTF-8", true}, {"C.utf8", true},      {"de_DE.UTF-8@euro", true},
               {"UTF-8", true},       {"xx_YY.Utf-8", true}, {"en_US", false},
               {"C", false},          {"POSIX", false},      {"en_US.ISO-8859-1", false},
               {"C.UTF-16", false},   {"", false},           {nullptr, false}};
  for (const auto& c : cases)
    EXPECT_EQ(LocaleNameSaysUtf8(c.name), c.utf8) << (c.name ? c.name : "(unset)");
}

// Bytes handed to a paced line on a virtual clock, as the host hands them: as many as allowed,
// else wait until the line is ready.
// lateUs: how long after the line is ready the host wakes.
int64_t MicrosecondsToSend(LinePacer& pacer, size_t bytes, int64_t startUs, size_t& largestChunk,
                           int64_t lateUs = 0) {
  int64_t now = startUs;
  largestChunk = 0;
  while (bytes > 0) {
    const size_t allowed = pacer.Allowed(now);
    if (allowed == 0) {
      now = pacer.ReadyUs() + lateUs;
      continue;
    }
    const size_t n = std::min(allowed, bytes);
    pacer.Sent(n, now);
    largestChunk = std::max(largestChunk, n);
    bytes -= n;
  }
  return pacer.ReadyUs() - startUs;
}

TEST(LinePacer, TenBitsAByteAtTheLinesSpeed) {
  for (uint32_t bps : {300u, 2400u, 9600u, 115200u}) {
    SCOPED_TRACE(bps);
    LinePacer pacer(bps);
    size_t chunk = 0;
    // 1,000 bytes: 10,000 bits.
    EXPECT_EQ(MicrosecondsToSend(pacer, 1000, 5000000, chunk), int64_t{10000} * 1000000 / bps);
    EXPECT_EQ(chunk, std::max<size_t>(1, bps / 1000));
    // After a long idle the line has saved up nothing: the next bytes take their full time.
    const int64_t later = pacer.ReadyUs() + 60000000;
    EXPECT_EQ(MicrosecondsToSend(pacer, 240, later, chunk), int64_t{2400} * 1000000 / bps);
    // A host that wakes up to a millisecond late, as poll() rounds, still gets the line's pace.
    const int64_t again = pacer.ReadyUs() + 60000000;
    EXPECT_NEAR(MicrosecondsToSend(pacer, 1000, again, chunk, 999), int64_t{10000} * 1000000 / bps,
                1);
  }
  LinePacer unpaced;
  EXPECT_EQ(unpaced.Allowed(0), SIZE_MAX);
}

}  // namespace
