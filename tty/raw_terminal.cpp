#include "tty/raw_terminal.h"

namespace tty {

void KeysAsTyped(termios& modes) {
  modes.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
}

bool RawTerminal::Take(void (*shape)(termios& modes)) {
  if (fd_ < 0) return false;
  if (!found_) {
    if (tcgetattr(fd_, &foundModes_) != 0) {
      fd_ = -1;
      return false;
    }
    found_ = true;
  }
  termios modes = foundModes_;
  shape(modes);
  if (tcsetattr(fd_, TCSANOW, &modes) != 0) return false;
  taken_ = true;
  return true;
}

void RawTerminal::Restore() {
  if (!taken_) return;
  tcsetattr(fd_, TCSANOW, &foundModes_);
  taken_ = false;
}

}  // namespace tty
