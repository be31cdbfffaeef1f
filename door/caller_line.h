// The caller's line as the door host uses it: where the screen's bytes go, and where the
// caller's Ctrl-C and the end of the call come from. Nothing here blocks: the host waits in
// Wait and calls ReadInput and WriteSome when they are ready, so that a break, a hang-up or a
// signal is never stuck behind a write. What differs between systems is the line's port
// (line_port.h); the queue, telnet and the cut here are the same on every one.
//
//   kTerminal  the terminal the ad was started in: output on standard output; keys are read
//              from standard input only when the host keeps them (KeepInput); Ctrl-C arrives
//              as SIGINT (a console's control event on Windows); echo and line editing are off
//              while it runs.
//   kStdio     a door on standard input and output: bytes as they are; 03h is the break.
//   kSerial    an inherited descriptor of a serial line: the same, both ways on one descriptor,
//              in raw modes while the ad runs when it is a terminal device.
//   kTelnet    an inherited connected TCP socket: the telnet protocol (libtelnet). A 0FFh byte
//              of the screen goes out as IAC IAC; commands and option negotiation from the
//              caller's side are read and dropped unanswered (the board negotiated the line, and
//              an answer of ours would undo its choices); 03h is the break only as data.
//
// On every kind but kTerminal, the end of input, a read or write error and a hang-up mean the
// caller is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/line_port.h"

struct telnet_t;
union telnet_event_t;

namespace door {

// Follows the telnet commands in what the caller sends, only to measure subnegotiations: one
// longer than kMaxLength (a window size takes 4 bytes, a terminal type a few dozen) is no
// terminal's, and libtelnet would take what follows its 16 KiB buffer for data.
class SubnegotiationWatch {
 public:
  static constexpr size_t kMaxLength = 8192;
  // False once a subnegotiation runs past kMaxLength.
  bool Take(const char* bytes, size_t count);

 private:
  enum class State : uint8_t { kData, kIac, kOption, kSubnegotiation, kSubnegotiationIac };
  State state_ = State::kData;
  size_t length_ = 0;
};

// Follows the screen's bytes as the caller's terminal reads them, to tell where what is sent
// may be cut and other bytes follow: between escape sequences, or inside a string (a sixel
// picture's DCS), which ST ends. On a telnet line the bytes are as sent, 0FFh doubled, and a
// cut never parts the two.
class SequenceWatch {
 public:
  explicit SequenceWatch(bool telnet = false) : telnet_(telnet) {}
  void Take(uint8_t byte);
  // Between sequences: anything may follow.
  bool Between() const { return state_ == State::kGround && !halfIac_; }
  // Inside a string: ST ends it.
  bool InString() const { return state_ == State::kString && !halfIac_; }

 private:
  enum class State : uint8_t { kGround, kEsc, kCsi, kString, kStringEsc };
  State state_ = State::kGround;
  bool telnet_;
  bool halfIac_ = false;
};

class CallerLine {
 public:
  CallerLine() = default;
  CallerLine(const CallerLine&) = delete;
  CallerLine& operator=(const CallerLine&) = delete;
  ~CallerLine();

  // The caller's data bytes (telnet commands taken out, 03h included) are appended to keys as
  // ReadInput reads them, for a host that takes keys; on kTerminal, from standard input.
  void KeepInput(std::string& keys);

  // Sets the line up on descriptor fd (kSerial, kTelnet) or the standard ones. False, with
  // problem set, when fd cannot be that line ("descriptor 7 is not a connected socket").
  bool Open(LineKind kind, int fd, std::string& problem);
  // Whether the screen's characters are UTF-8, for a terminal that must be told (a console).
  void ShowUtf8(bool utf8) { port_.ShowUtf8(utf8); }
  // After a failed Open: the line was right but the caller had already hung up.
  bool Gone() const { return gone_; }

  LineKind Kind() const { return kind_; }
  // Whether the caller's side can send anything.
  bool HasInput() const { return port_.HasInput(); }
  // A terminal the ad shares with others, and its size when it tells.
  bool SharedTerminal() const { return port_.SharedTerminal(); }
  bool TerminalSize(int& columns, int& rows) const { return port_.TerminalSize(columns, rows); }

  // Puts the terminal device behind the line, if any, into the ad's modes; the modes found
  // the first time are kept to be put back by RestoreModes (also after a suspend).
  void TakeModes() { port_.TakeModes(); }
  void RestoreModes() { port_.RestoreModes(); }

  struct Input {
    bool breakByte = false;  // a 03h data byte came
    bool gone = false;       // the end of input, or the line failed
  };
  // Waits at most waitUs (rounded up to whole milliseconds) for the caller's input, when
  // reading, and for room to write, when blocked; a signal cuts it short. True when input is
  // ready to read.
  bool Wait(int64_t waitUs, bool reading, bool blocked) const {
    return port_.Wait(waitUs, reading, blocked);
  }
  // Reads whatever has arrived, without waiting.
  Input ReadInput();
  // Drops whatever the caller typed and the ad has not read.
  void DropInput();

  // Queues screen bytes for the line (telnet-escaped on a socket).
  void Queue(std::string_view bytes);
  size_t Pending() const { return pending_.size() - sent_; }
  // The bytes written but still waiting in the line's descriptor: a socket's unsent ones, a
  // terminal's output queue, a pipe's unread ones; 0 where the system does not tell.
  size_t Queued() const { return port_.Queued(); }
  enum class Written : uint8_t { kSome, kWouldBlock, kGone };
  // One write of at most limit queued bytes, without waiting; written tells how many went.
  Written WriteSome(size_t limit, size_t& written);
  // Drops the queued bytes not yet written, all but the few that finish the sequence (or, with
  // utf8, the character) under way, so that what is queued next reads as it would have after
  // the whole; a string under way is ended with ST. Returns how many bytes were dropped.
  size_t Cut(bool utf8);

 private:
  static void OnTelnet(telnet_t* telnet, telnet_event_t* event, void* self);

  LineKind kind_ = LineKind::kTerminal;
  LinePort port_;
  telnet_t* telnet_ = nullptr;
  bool queueing_ = false;  // inside Queue: what libtelnet sends is the screen's
  bool gone_ = false;      // Open found the caller already gone
  SubnegotiationWatch subnegotiations_;
  bool breakByte_ = false;
  std::string* keys_ = nullptr;
  std::string pending_;
  size_t sent_ = 0;
  SequenceWatch written_;  // over what has gone to the line
};

}  // namespace door
