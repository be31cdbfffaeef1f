/*
 * Turns a terminal's bytes into key presses with a state machine that keeps its place between
 * calls, so a sequence may arrive split over several reads. Take settles what has waited too long,
 * then feeds the bytes one by one to Byte. Both depend on lastUs_, from which SettleAtUs works out
 * the deadline.
 */
#include "term/caller_keys.h"

#include <climits>

namespace term {

namespace {

constexpr uint8_t kEsc = 0x1B, kBel = 0x07;

// Parameters are not kept, so ESC [ 1 ; 5 A gives the same Up as ESC [ A; other final bytes push
// nothing.
void Final(uint8_t byte, hostkit::KeyBuffer& keys) {
  if (byte == 'A') keys.Push(hostkit::ScanKey(hostkit::kScanUp));
  if (byte == 'B') keys.Push(hostkit::ScanKey(hostkit::kScanDown));
}

}  // namespace

void CallerKeys::Take(std::string_view bytes, int64_t nowUs, hostkit::KeyBuffer& keys) {
  // Must run before lastUs_ moves on: with an Esc at 0 and a [ at 60000, the Esc is pushed as a
  // key and the [ is then dropped in kGround.
  Settle(nowUs, keys);
  if (!bytes.empty()) lastUs_ = nowUs;
  for (const char c : bytes) Byte(static_cast<uint8_t>(c), keys);
}

void CallerKeys::Byte(uint8_t byte, hostkit::KeyBuffer& keys) {
  switch (state_) {
    case State::kGround:
      if (byte == kEsc) {
        state_ = State::kEsc;
      } else if (byte == '+' || byte == '=' || byte == '-') {
        keys.Push(hostkit::CharKey(byte));
      }
      return;
    case State::kEsc:
      length_ = 0;
      if (byte == '[') {
        state_ = State::kCsi;
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else if (byte == 'P' || byte == ']' || byte == '_' || byte == '^' || byte == 'X') {
        state_ = State::kString;
      } else if (byte == '\\') {
        state_ = State::kGround;  // a string's end, the string itself already dropped
      } else {
        // Esc and then another key (Alt and a key, or Esc typed twice): the Esc counts.
        keys.Push(hostkit::CharKey(hostkit::kKeyEsc));
        state_ = State::kGround;
        // The byte is taken again from kGround, so a second Esc starts its own wait instead of
        // being lost.
        Byte(byte, keys);
      }
      return;
    case State::kCsi:
      if (byte >= 0x40 && byte <= 0x7E) {
        Final(byte, keys);
        state_ = State::kGround;
      } else if (byte < 0x20 || ++length_ > kMaxSequence) {
        state_ = State::kGround;  // no sequence: dropped with it
      }
      return;
    case State::kSs3:
      Final(byte, keys);
      state_ = State::kGround;
      return;
    case State::kString:
      if (byte == kBel) state_ = State::kGround;
      if (byte == kEsc) state_ = State::kStringEsc;
      return;
    case State::kStringEsc:
      state_ = byte == '\\' ? State::kGround : State::kString;
      return;
  }
}

void CallerKeys::Settle(int64_t nowUs, hostkit::KeyBuffer& keys) {
  if (state_ == State::kGround || nowUs < SettleAtUs()) return;
  if (state_ == State::kEsc) keys.Push(hostkit::CharKey(hostkit::kKeyEsc));
  state_ = State::kGround;
}

int64_t CallerKeys::SettleAtUs() const {
  return state_ == State::kGround ? INT64_MAX : lastUs_ + kLoneEscUs;
}

}  // namespace term
