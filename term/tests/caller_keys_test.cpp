// The caller's bytes as keys: both cursor-key modes, modifiers, the keys the tunnel takes, a
// lone Esc told from a sequence's start by time, and sequences no key sends dropped.
#include "term/caller_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace term;
using namespace hostkit;

namespace {

// A cursor key has two spellings on the line, ESC [ A and ESC O A, and a modifier such as 1;5 may
// stand inside. The cases below want this one key from all three.
constexpr KeyString kUp = ScanKey(kScanUp);
constexpr KeyString kDown = ScanKey(kScanDown);
constexpr KeyString kEscKey = CharKey(kKeyEsc);

// One chunk of bytes and the moment it arrives.
struct Chunk {
  std::string bytes;
  int64_t atUs;
};

// Runs one case through a fresh reader, so no half-read sequence carries over to the next. Settle
// comes once, after the last chunk, so Take itself must notice an Esc whose time has passed, as
// with ESC at 0 and "[A" at 60'000.
std::vector<KeyString> Keys(const std::vector<Chunk>& chunks, int64_t settleAtUs) {
  CallerKeys reader;
  KeyBuffer buffer;
  for (const Chunk& chunk : chunks) reader.Take(chunk.bytes, chunk.atUs, buffer);
  reader.Settle(settleAtUs, buffer);
  std::vector<KeyString> keys;
  // Pop gives a key of length 0 once the buffer is empty, which ends the loop.
  for (KeyString key = buffer.Pop(); key.length != 0; key = buffer.Pop()) keys.push_back(key);
  return keys;
}

// bytes arriving one at a time, everyUs apart from startUs: a slow line.
std::vector<Chunk> Trickle(const std::string& bytes, int64_t startUs, int64_t everyUs) {
  std::vector<Chunk> chunks;
  // The cast keeps the sum signed: with a 64-bit size_t it would be unsigned, and the braces
  // refuse to narrow that to int64_t. Three bytes at 33'000 arrive at 0, 33'000 and 66'000.
  for (size_t i = 0; i < bytes.size(); ++i)
    chunks.push_back({bytes.substr(i, 1), startUs + static_cast<int64_t>(i) * everyUs});
  return chunks;
}

// The time allowed runs from the latest byte, not from the Esc: at 300 bps the A comes 66 ms after
// its Esc and still makes kUp, yet a silence of 60 ms ends a sequence.
TEST(CallerKeys, BytesBecomeTheKeysTheTunnelTakes) {
  constexpr int64_t kLate = 1'000'000;
  const struct Case {
    const char* what;
    std::vector<Chunk> chunks;
    // The limit itself counts as passed: settling at kLoneEscUs gives the Esc, one microsecond
    // earlier gives nothing.
    int64_t settleAtUs;
    std::vector<KeyString> keys;
  } cases[] = {
      {"normal cursor keys", {{"\x1b[A\x1b[B", 0}}, kLate, {kUp, kDown}},
      {"application cursor keys", {{"\x1bOA\x1bOB", 0}}, kLate, {kUp, kDown}},
      {"a modifier", {{"\x1b[1;5A", 0}}, kLate, {kUp}},
      {"plus, equals, minus", {{"+=-", 0}}, kLate, {CharKey('+'), CharKey('='), CharKey('-')}},
      {"other keys and arrows are dropped", {{"ax\r\x1b[C\x1b[D\x1b[5~", 0}}, kLate, {}},
      {"a lone Esc once its time has passed", {{"\x1b", 0}}, CallerKeys::kLoneEscUs, {kEscKey}},
      {"an Esc not yet decided", {{"\x1b", 0}}, CallerKeys::kLoneEscUs - 1, {}},
      {"a sequence split across reads",
       {{"\x1b", 0}, {"[", 20'000}, {"B", 40'000}},
       kLate,
       {kDown}},
      {"Esc, then after its time the rest", {{"\x1b", 0}, {"[A", 60'000}}, kLate, {kEscKey}},
      {"Esc twice", {{"\x1b\x1b", 0}}, kLate, {kEscKey, kEscKey}},
      {"Esc before a key", {{"\x1b+", 0}}, kLate, {kEscKey, CharKey('+')}},
      {"a terminal's late answers are no Esc",
       {{"\x1b[?62;4c\x1bP1$r0m\x1b\\\x1b]11;x\x07-", 0}},
       kLate,
       {CharKey('-')}},
      {"a sequence with no end is dropped",
       {{"\x1b[" + std::string(40, '1') + "A+", 0}},
       kLate,
       {CharKey('+')}},
      {"an unfinished sequence is dropped in time",
       {{"\x1b[1;", 0}, {"+", 60'000}},
       kLate,
       {CharKey('+')}},
      // The end of a terminal's answer that came after the door stopped waiting for it.
      {"a string's end alone is no Esc", {{"\x1b", 0}, {"\\", 20'000}}, kLate, {}},
      {"answers byte by byte at 20 ms",
       Trickle("\x1b[6;20;10t\x1b[50;160R\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[24;2R"
               "\x1b[?63;1;2;4;6;9c-",
               0, 20'000),
       kLate,
       {CharKey('-')}},
      {"the rest of an answer begun before",
       Trickle("8:2::1:2:3m\x1b\\+", 0, 30'000),
       kLate,
       {CharKey('+')}},
      {"a cursor key at 300 bps", Trickle("\x1b[A", 0, 33'000), kLate, {kUp}},
  };
  for (const Case& c : cases) {
    const std::vector<KeyString> keys = Keys(c.chunks, c.settleAtUs);
    EXPECT_EQ(keys.size(), c.keys.size()) << c.what;
    // The size check above does not stop the test, so the loop keeps to the shorter list.
    for (size_t i = 0; i < keys.size() && i < c.keys.size(); ++i)
      EXPECT_TRUE(keys[i] == c.keys[i]) << c.what << ": key " << i;
  }
}

TEST(CallerKeys, SaysWhenAnEscIsToBeDecided) {
  CallerKeys reader;
  KeyBuffer buffer;
  // INT64_MAX means that no Esc is waiting to be decided.
  EXPECT_EQ(reader.SettleAtUs(), INT64_MAX);
  reader.Take("\x1b", 1000, buffer);
  EXPECT_EQ(reader.SettleAtUs(), 1000 + CallerKeys::kLoneEscUs);
  // Completing the sequence clears the deadline and delivers the key without a Settle call.
  reader.Take("[A", 2000, buffer);
  EXPECT_EQ(reader.SettleAtUs(), INT64_MAX);
  EXPECT_TRUE(buffer.Pop() == kUp);
}

}  // namespace
