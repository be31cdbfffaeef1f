#include "door/caller_line.h"

#include <fcntl.h>
#include <libtelnet.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace door {

namespace {

constexpr uint8_t kCtrlC = 0x03;
// A caller who sends without end must not keep the host from its frames: reads per call.
constexpr int kMaxReads = 16;
// Writes to a descriptor that may block are no larger than a pipe takes once it polls ready.
constexpr size_t kMaxBlockingWrite = 4096;
constexpr size_t kCompactAfter = 64 * 1024;

// No option of our own: libtelnet's answers to the caller's requests are dropped in OnTelnet.
const telnet_telopt_t kNoOptions[] = {{-1, 0, 0}};

bool Ready(int fd, short events) {
  pollfd p{fd, events, 0};
  return poll(&p, 1, 0) > 0;
}

// A serial line's: the caller's bytes as they come, 03h included, and the screen's as they are.
void SerialModes(termios& modes) {
  tty::KeysAsTyped(modes);
  modes.c_lflag &= static_cast<tcflag_t>(~(IEXTEN | ISIG));
  modes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
  modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
}

// A terminal's: echo and line editing off, so that typed keys neither show nor move anything;
// only Ctrl-C keeps its signal, and flow control, suspend and quit keys do nothing.
void TerminalModes(termios& modes) {
  tty::KeysAsTyped(modes);
  modes.c_lflag &= static_cast<tcflag_t>(~IEXTEN);
  modes.c_lflag |= ISIG;
  modes.c_iflag &= static_cast<tcflag_t>(~IXON);
  modes.c_cc[VINTR] = kCtrlC;  // whatever the user's interrupt key, Ctrl-C is the break
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
}

}  // namespace

CallerLine::~CallerLine() {
  if (telnet_ != nullptr) telnet_free(telnet_);
}

bool CallerLine::Open(LineKind kind, int fd, std::string& problem) {
  kind_ = kind;
  const std::string name = "descriptor " + std::to_string(fd);
  if (kind == LineKind::kSerial || kind == LineKind::kTelnet) {
    if (fcntl(fd, F_GETFD) == -1) {
      problem = name + " is not open";
      return false;
    }
    inputFd_ = outputFd_ = fd;
  }
  switch (kind) {
    case LineKind::kTerminal:
      modes_ = tty::RawTerminal(
          isatty(STDIN_FILENO) ? STDIN_FILENO : (isatty(STDOUT_FILENO) ? STDOUT_FILENO : -1));
      outputFd_ = STDOUT_FILENO;
      break;
    case LineKind::kStdio:
      // Standard output may still be the user's terminal (input piped in): keys typed there
      // must not echo over the screen.
      modes_ = tty::RawTerminal(isatty(STDOUT_FILENO) ? STDOUT_FILENO : -1);
      inputFd_ = STDIN_FILENO;
      outputFd_ = STDOUT_FILENO;
      break;
    case LineKind::kSerial:
      modes_ = tty::RawTerminal(isatty(fd) ? fd : -1);
      break;
    case LineKind::kTelnet: {
      struct stat info {};
      int type = 0;
      socklen_t length = sizeof type;
      if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) {
        problem = name + " is not a socket";
        return false;
      }
      if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
        problem = name + " is not a stream (TCP) socket";
        return false;
      }
      sockaddr_storage peer{};
      socklen_t peerLength = sizeof peer;
      if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
        // A socket the caller reset before the door started has lost its peer too, but keeps
        // the reset as its pending error: that caller is gone, and the board is set up right.
        int error = 0;
        socklen_t errorLength = sizeof error;
        gone_ = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error != 0;
        problem = gone_ ? "the caller's line is gone" : name + " is not a connected socket";
        return false;
      }
      written_ = SequenceWatch(/*telnet=*/true);
      telnet_ = telnet_init(kNoOptions, &CallerLine::OnTelnet, 0, this);
      if (telnet_ == nullptr) {
        problem = "no memory for the telnet protocol";
        return false;
      }
      break;
    }
  }
  return true;
}

void CallerLine::KeepInput(std::string& keys) {
  keys_ = &keys;
  if (kind_ == LineKind::kTerminal && isatty(STDIN_FILENO)) inputFd_ = STDIN_FILENO;
}

void CallerLine::TakeModes() {
  modes_.Take(kind_ == LineKind::kSerial ? SerialModes : TerminalModes);
}

void CallerLine::RestoreModes() { modes_.Restore(); }

CallerLine::Input CallerLine::ReadInput() {
  Input input;
  if (inputFd_ < 0) return input;
  for (int i = 0; i < kMaxReads; ++i) {
    char bytes[512];
    ssize_t n;
    if (kind_ == LineKind::kTelnet) {
      n = recv(inputFd_, bytes, sizeof bytes, MSG_DONTWAIT);
    } else {
      if (!Ready(inputFd_, POLLIN)) break;
      n = read(inputFd_, bytes, sizeof bytes);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      input.gone = true;  // the end of input, a reset or a line error (EIO)
      break;
    }
    if (telnet_ != nullptr) {
      // libtelnet takes what follows a subnegotiation longer than its buffer for data, which
      // would make an 03h inside the command a break. No terminal sends one that long: the
      // caller is taken to be gone before those bytes reach it.
      if (!subnegotiations_.Take(bytes, static_cast<size_t>(n))) {
        input.gone = true;
        break;
      }
      telnet_recv(telnet_, bytes, static_cast<size_t>(n));
    } else {
      if (std::memchr(bytes, kCtrlC, static_cast<size_t>(n)) != nullptr) breakByte_ = true;
      if (keys_ != nullptr) keys_->append(bytes, static_cast<size_t>(n));
    }
  }
  input.breakByte = breakByte_;
  breakByte_ = false;
  return input;
}

bool SubnegotiationWatch::Take(const char* bytes, size_t count) {
  constexpr uint8_t kIac = 0xFF, kSb = 0xFA, kSe = 0xF0, kWill = 0xFB, kDont = 0xFE;
  // The command byte after an IAC.
  const auto command = [&](uint8_t byte) {
    state_ = byte == kSb                      ? State::kSubnegotiation
             : byte >= kWill && byte <= kDont ? State::kOption
                                              : State::kData;
    length_ = 0;
  };
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = static_cast<uint8_t>(bytes[i]);
    switch (state_) {
      case State::kData:
        if (byte == kIac) state_ = State::kIac;
        break;
      case State::kIac:
        command(byte);
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSubnegotiation:
        if (byte == kIac) {
          state_ = State::kSubnegotiationIac;
        } else if (++length_ > kMaxLength) {
          return false;
        }
        break;
      case State::kSubnegotiationIac:
        // IAC IAC is a data FFh of the command; IAC SE ends it, and any other command ends it
        // as well, as libtelnet reads it.
        if (byte == kIac) {
          state_ = State::kSubnegotiation;
          if (++length_ > kMaxLength) return false;
        } else if (byte == kSe) {
          state_ = State::kData;
        } else {
          command(byte);
        }
        break;
    }
  }
  return true;
}

bool CallerLine::Wait(int64_t waitUs, bool reading, bool blocked) const {
  pollfd fds[2];
  nfds_t count = 0;
  reading = reading && inputFd_ >= 0;
  if (reading) fds[count++] = pollfd{inputFd_, POLLIN, 0};
  if (blocked) fds[count++] = pollfd{outputFd_, POLLOUT, 0};
  const int timeoutMs = static_cast<int>(std::max<int64_t>(0, (waitUs + 999) / 1000));
  return poll(fds, count, timeoutMs) > 0 && reading && fds[0].revents != 0;
}

size_t CallerLine::Queued() const {
  int count = 0;
  struct stat info {};
  if (fstat(outputFd_, &info) != 0) return 0;
  // A pipe tells how much its reader has not read; a socket and a terminal their output queue.
  const unsigned long request = S_ISFIFO(info.st_mode) ? FIONREAD : TIOCOUTQ;
  if (ioctl(outputFd_, request, &count) != 0 || count < 0) return 0;
  return static_cast<size_t>(count);
}

void CallerLine::DropInput() {
  if (kind_ == LineKind::kTerminal && inputFd_ < 0) {
    if (modes_.Fd() >= 0) tcflush(modes_.Fd(), TCIFLUSH);
    return;
  }
  // An end of input found here is found again by the host's next poll.
  ReadInput();
}

void CallerLine::OnTelnet(telnet_t*, telnet_event_t* event, void* self) {
  CallerLine& line = *static_cast<CallerLine*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      if (std::memchr(event->data.buffer, kCtrlC, event->data.size) != nullptr)
        line.breakByte_ = true;
      if (line.keys_ != nullptr) line.keys_->append(event->data.buffer, event->data.size);
      break;

    case TELNET_EV_SEND:
      if (line.queueing_) line.pending_.append(event->data.buffer, event->data.size);
      break;
    default:
      break;
  }
}

void CallerLine::Queue(std::string_view bytes) {
  if (sent_ == pending_.size()) {
    pending_.clear();
    sent_ = 0;
  } else if (sent_ > kCompactAfter) {
    pending_.erase(0, sent_);
    sent_ = 0;
  }
  if (telnet_ == nullptr) {
    pending_.append(bytes);
    return;
  }
  queueing_ = true;
  telnet_send(telnet_, bytes.data(), bytes.size());
  queueing_ = false;
}

CallerLine::Written CallerLine::WriteSome(size_t limit, size_t& written) {
  written = 0;
  size_t size = std::min(limit, Pending());
  if (size == 0) return Written::kSome;
  ssize_t n;
  if (kind_ == LineKind::kTelnet) {
    n = send(outputFd_, pending_.data() + sent_, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  } else {
    // The descriptor may be shared with the board and blocking: write only what it takes now.
    if (!Ready(outputFd_, POLLOUT)) return Written::kWouldBlock;
    n = write(outputFd_, pending_.data() + sent_, std::min(size, kMaxBlockingWrite));
  }
  if (n < 0 && errno == EINTR) return Written::kSome;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Written::kWouldBlock;
  if (n <= 0) return Written::kGone;  // EPIPE, ECONNRESET, EIO: nobody is left to show it to
  written = static_cast<size_t>(n);
  for (size_t i = 0; i < written; ++i) written_.Take(static_cast<uint8_t>(pending_[sent_ + i]));
  sent_ += written;
  return Written::kSome;
}

size_t CallerLine::Cut(bool utf8) {
  SequenceWatch at = written_;
  size_t keep = sent_;
  while (keep < pending_.size() && !at.Between() && !at.InString())
    at.Take(static_cast<uint8_t>(pending_[keep++]));
  // The rest of a UTF-8 character: at most three bytes after its first.
  const size_t characterEnd = std::min(pending_.size(), keep + 3);
  while (utf8 && at.Between() && keep < characterEnd && (pending_[keep] & 0xC0) == 0x80) ++keep;
  const size_t dropped = pending_.size() - keep;
  pending_.resize(keep);
  if (at.InString()) pending_ += "\x1b\\";
  return dropped;
}

void SequenceWatch::Take(uint8_t byte) {
  constexpr uint8_t kIac = 0xFF, kEsc = 0x1B;
  if (telnet_ && byte == kIac) {
    halfIac_ = !halfIac_;
    if (halfIac_) return;  // the first of the two
  }
  switch (state_) {
    case State::kGround:
      if (byte == kEsc) state_ = State::kEsc;
      break;
    case State::kEsc:
      state_ = byte == '[' ? State::kCsi
               : byte == 'P' || byte == ']' || byte == '_' || byte == '^' || byte == 'X'
                   ? State::kString
                   : State::kGround;
      break;
    case State::kCsi:
      // An Esc inside a sequence cancels it and starts another, as terminals read it.
      if (byte == kEsc) state_ = State::kEsc;
      if (byte >= 0x40 && byte <= 0x7E) state_ = State::kGround;
      break;
    case State::kString:
      if (byte == kEsc) state_ = State::kStringEsc;
      break;
    case State::kStringEsc:
      state_ = byte == '\\' ? State::kGround : byte == kEsc ? State::kStringEsc : State::kString;
      break;
  }
}

}  // namespace door
