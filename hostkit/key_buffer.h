// The PC keyboard buffer as hosts keep it: keys wait in the order typed until the ad polls
// them, and a full buffer drops further keys, as the BIOS does.
#pragma once

#include <cstdint>

#include "hostkit/key_string.h"

namespace hostkit {

class KeyBuffer {
 public:
  static constexpr int kCapacity = 15;  // keys the BIOS buffer holds

  // False when the buffer is full and the key was dropped.
  bool Push(KeyString key) {
    if (count_ == kCapacity) return false;
    keys_[(head_ + count_) % kCapacity] = key;
    ++count_;
    return true;
  }

  // An empty KeyString when no key waits.
  KeyString Pop() {
    if (count_ == 0) return KeyString{};
    KeyString key = keys_[head_];
    head_ = static_cast<uint8_t>((head_ + 1) % kCapacity);
    --count_;
    return key;
  }

  void Clear() { head_ = count_ = 0; }
  int Size() const { return count_; }

 private:
  KeyString keys_[kCapacity] = {};
  uint8_t head_ = 0;
  uint8_t count_ = 0;
};

}  // namespace hostkit
