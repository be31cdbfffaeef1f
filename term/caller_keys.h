// The caller's keys as the tunnel takes them, from the bytes a terminal sends: Up and Down in
// either cursor-key mode (CSI A and B, SS3 A and B, with or without modifiers), +, = and -,
// and Esc. An Esc is told from the start of a sequence by time: one that nothing follows for
// kLoneEscUs is the key. Other sequences and strings (a terminal's late answers to a query,
// DCS, OSC) and every other key are dropped, so that they neither fill the keyboard buffer nor
// end the ad.
//
// A slow line (300 bps: 33 ms a byte) brings a terminal's answer byte by byte, so a sequence
// is given up only once kLoneEscUs pass without a byte of it, and ESC \ is never the Esc key:
// it is the end of a string whose start was given up, or read before the keys were.
#pragma once

#include <cstdint>
#include <string_view>

#include "hostkit/key_buffer.h"

namespace term {

class CallerKeys {
 public:
  static constexpr int64_t kLoneEscUs = 50 * 1000;
  // Longer sequences are no key's: dropped.
  static constexpr int kMaxSequence = 32;

  // Bytes that arrived at nowUs (microseconds of a monotonic clock).
  void Take(std::string_view bytes, int64_t nowUs, hostkit::KeyBuffer& keys);
  // An Esc, or a sequence, left unfinished for kLoneEscUs by nowUs: an Esc alone is the key,
  // an unfinished sequence is dropped.
  void Settle(int64_t nowUs, hostkit::KeyBuffer& keys);
  // When Settle next has something to decide; INT64_MAX when nothing waits.
  int64_t SettleAtUs() const;

 private:
  enum class State : uint8_t { kGround, kEsc, kCsi, kSs3, kString, kStringEsc };
  void Byte(uint8_t byte, hostkit::KeyBuffer& keys);

  State state_ = State::kGround;
  int64_t lastUs_ = 0;  // when the last byte of the sequence under way came
  int length_ = 0;
};

}  // namespace term
