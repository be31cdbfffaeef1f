// Cutting what waits for the caller's line: the bytes that reach the caller after a cut end
// every sequence, string and character they start, on a plain line and a telnet one.
#include "door/caller_line.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// What the far end of a socket pair receives when the line on the near end has sent the first
// written bytes of queued, is cut, and sends what is left.
std::string SentAfterCut(door::LineKind kind, bool utf8, const std::string& queued,
                         size_t written) {
  int pair[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  std::string received;
  {
    door::CallerLine line;
    std::string problem;
    EXPECT_TRUE(line.Open(kind, pair[0], problem)) << problem;
    line.Queue(queued);
    size_t n = 0;
    EXPECT_EQ(line.WriteSome(written, n), door::CallerLine::Written::kSome);
    EXPECT_EQ(n, written);
    line.Cut(utf8);
    while (line.Pending() > 0)
      if (line.WriteSome(SIZE_MAX, n) == door::CallerLine::Written::kGone) break;
  }
  close(pair[0]);
  char bytes[4096];
  for (ssize_t got; (got = read(pair[1], bytes, sizeof bytes)) > 0;)
    received.append(bytes, static_cast<size_t>(got));
  close(pair[1]);
  return received;
}

TEST(CallerLine, ACutEndsWhatWasUnderWay) {
  using door::LineKind;
  const struct Case {
    const char* what;
    LineKind kind;
    bool utf8;
    std::string queued;
    size_t written;  // on the line's side: telnet-escaped
    std::string received;
  } cases[] = {
      {"between sequences, the rest goes", LineKind::kSerial, false, "\x1b[1;1Hab\x1b[0m", 8,
       "\x1b[1;1Hab"},
      {"inside a sequence, to its final byte", LineKind::kSerial, false, "\x1b[38;5;12mX\x1b[K", 4,
       "\x1b[38;5;12m"},
      {"after an Esc, its sequence", LineKind::kSerial, false, "ab\x1b[Kcd", 3, "ab\x1b[K"},
      {"after an Esc, a two-byte sequence", LineKind::kSerial, false,
       "a\x1b"
       "7bc",
       2,
       "a\x1b"
       "7"},
      {"inside a sixel picture, ST ends it", LineKind::kSerial, false,
       "\x1bP0;1;0q#0;2;0;0;0~~~~\x1b\\\x1b[H", 12, "\x1bP0;1;0q#0;2\x1b\\"},
      {"on the Esc of ST, its end", LineKind::kSerial, false, "\x1bPq~~\x1b\\xy", 6,
       "\x1bPq~~\x1b\\"},
      {"inside a UTF-8 character, its last bytes", LineKind::kSerial, true,
       "a\xe2\x94\x80"
       "b",
       2, "a\xe2\x94\x80"},
      {"code page 437 bytes are whole each", LineKind::kSerial, false, "\xdb\xdc\xdf\xdb", 1,
       "\xdb"},
      {"all sent: nothing to cut", LineKind::kSerial, false, "\x1b[0m", 4, "\x1b[0m"},
      {"telnet: a doubled 0FFh stays whole", LineKind::kTelnet, false,
       "a\xff"
       "b",
       2, "a\xff\xff"},
      {"telnet: inside a sequence", LineKind::kTelnet, false, "\xff\x1b[31m\xff", 4,
       "\xff\xff\x1b[31m"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SentAfterCut(c.kind, c.utf8, c.queued, c.written), c.received) << c.what;
}

}  // namespace
