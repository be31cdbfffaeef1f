// A key as the PC's keyboard buffer hands it to a program: one character code, or NUL followed
// by a scan code for a key without a character (the arrows). Every host fills its buffer with
// these and the ads read nothing else, so this header stays free of any library: the DOS
// builds compile it freestanding.
#pragma once

#include <cstdint>

namespace hostkit {

// Nothing, one character code, or NUL followed by a scan code.
struct KeyString {
  uint8_t length = 0;
  uint8_t bytes[2] = {0, 0};

  // The whole string is compared; bytes past the length do not count.
  bool operator==(const KeyString& other) const {
    if (length != other.length) return false;
    for (uint8_t i = 0; i < length; ++i)
      if (bytes[i] != other.bytes[i]) return false;
    return true;
  }
};

constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanDown = 80;

constexpr KeyString CharKey(uint8_t code) { return KeyString{1, {code, 0}}; }
constexpr KeyString ScanKey(uint8_t scan) { return KeyString{2, {0, scan}}; }

}  // namespace hostkit
