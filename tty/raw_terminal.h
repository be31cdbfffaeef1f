// A terminal device's modes, taken over while a program runs and put back after: the modes
// found the first time are kept, the program's own are made from them, and Restore puts the
// found ones back, however often the program takes the terminal again (after a suspend, say).
// Restore only calls tcsetattr, so a signal handler may call it.
#pragma once

#include <termios.h>

namespace tty {

// Every byte as it is typed: no echo, no line editing, a read returns after one byte.
void KeysAsTyped(termios& modes);

class RawTerminal {
 public:
  // The terminal device behind fd; -1 for none, when Take does nothing and says so.
  explicit RawTerminal(int fd = -1) : fd_(fd) {}

  // The device, or -1 once it has turned out to be no terminal.
  int Fd() const { return fd_; }
  bool Taken() const { return taken_; }

  // Sets the modes that shape makes of the ones found. False when there is no terminal (then
  // Fd becomes -1) or the modes could not be set.
  bool Take(void (*shape)(termios& modes));
  // Puts back the modes found, when the program's are in force.
  void Restore();

 private:
  int fd_;
  bool found_ = false;  // foundModes_ holds the modes found at the first Take
  bool taken_ = false;  // while the program's modes are in force
  termios foundModes_{};
};

}  // namespace tty
