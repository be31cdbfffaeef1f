// The platform's side of the caller's line: the handle it is on, waiting for the caller's input
// or for room to write, one read and one write that never wait, the bytes the system still holds,
// and the terminal's modes and size. CallerLine (caller_line.h) keeps everything the platforms
// share (the queue, telnet, the cut, the break byte) above it. Each build links one of
// caller_line_posix.cpp (descriptors, poll, termios) and caller_line_win32.cpp (Winsock, the
// console), as it links one pixel store; the members below are the chosen platform's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#if !defined(_WIN32)
#include "tty/raw_terminal.h"
#endif

namespace door {

enum class LineKind : uint8_t { kTerminal, kStdio, kSerial, kTelnet };

// What one read or write did: bytes moved, nothing possible now, the caller gone (the end of
// input, a reset, a line error), or cut short by a signal before anything moved.
enum class PortResult : uint8_t { kDone, kWouldBlock, kGone, kInterrupted };

// Whether the system's own character set is UTF-8 where no locale variable names one: a locale
// installed as UTF-8 under another name, a console on code page 65001.
bool SystemCharsetIsUtf8();

class LinePort {
 public:
  LinePort() = default;
  LinePort(const LinePort&) = delete;
  LinePort& operator=(const LinePort&) = delete;
  ~LinePort();

  // Takes the line on handle (kSerial, kTelnet: the board's inherited one) or the standard
  // ones. False, with problem set, when handle cannot be that line; gone set as well when the
  // line was right but the caller had already hung up.
  bool Open(LineKind kind, int handle, std::string& problem, bool& gone);
  // Whether the screen's characters are UTF-8 (else code page 437 bytes), for a terminal that
  // is told which it shows.
  void ShowUtf8(bool utf8) { utf8_ = utf8; }
  // On kTerminal, the keys typed at the terminal are read as the caller's input too.
  void ReadTerminalKeys();
  // Whether there is input to wait for and read.
  bool HasInput() const;

  // Waits at most waitUs (rounded up to whole milliseconds) for input, when reading, and for
  // room to write, when blocked; a signal or a console break cuts it short. True when input is
  // ready to read.
  bool Wait(int64_t waitUs, bool reading, bool blocked) const;
  // At most size bytes of what has arrived, without waiting; read tells how many.
  PortResult Read(char* bytes, size_t size, size_t& read);
  // At most size bytes, without waiting on a line the door alone uses and no more than a pipe
  // takes at once on one it shares; written tells how many went.
  PortResult Write(const char* bytes, size_t size, size_t& written);
  // The bytes written but still waiting in the system; 0 where it does not tell.
  size_t Queued() const;

  // Puts the terminal behind the line, if any, into the ad's modes; the modes found the first
  // time are kept to be put back by RestoreModes (also after a suspend).
  void TakeModes();
  void RestoreModes();
  // Drops what was typed at a terminal whose keys are not read.
  void DropTerminalInput();

  // The output is a terminal the ad shares with others (kTerminal, kStdio on one).
  bool SharedTerminal() const;
  // The size of that terminal, false when it has none to tell.
  bool TerminalSize(int& columns, int& rows) const;

 private:
  LineKind kind_ = LineKind::kTerminal;
  bool utf8_ = false;
#if defined(_WIN32)
  uintptr_t socket_ = ~uintptr_t{0};  // the Winsock socket of kTelnet
  bool ownSocket_ = false;            // a duplicate of the board's, closed at the end
  void* input_ = nullptr;             // standard input's handle: a console, a pipe or a file
  void* output_ = nullptr;            // standard output's handle
  bool reading_ = false;              // the caller's input is read (HasInput)
  bool consoleInput_ = false, consoleOutput_ = false;
  bool found_ = false, taken_ = false;  // the console's modes found, and the ad's in force
  unsigned long inputMode_ = 0, outputMode_ = 0;
  unsigned outputCodePage_ = 0;
  unsigned short attributes_ = 0;
#else
  int inputFd_ = -1;
  int outputFd_ = 1;
  tty::RawTerminal modes_;  // the terminal device whose modes the ad changes, if any
#endif
};

}  // namespace door
