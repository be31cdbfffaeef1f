// The caller's line on a POSIX system (line_port.h): descriptors, poll(), termios through tty/,
// and what a descriptor's system queue holds (TIOCOUTQ, FIONREAD).
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "door/line_port.h"

namespace door {

namespace {

constexpr uint8_t kCtrlC = 0x03;
// Writes to a descriptor that may block are no larger than a pipe takes once it polls ready.
constexpr size_t kMaxBlockingWrite = 4096;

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

// What a failed or empty read or write means.
PortResult Failed(ssize_t n) {
  if (n < 0 && errno == EINTR) return PortResult::kInterrupted;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return PortResult::kWouldBlock;
  return PortResult::kGone;
}

}  // namespace

bool SystemCharsetIsUtf8() {
  // A locale without the name, such as an alias, that the machine has installed as UTF-8.
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

LinePort::~LinePort() = default;

bool LinePort::Open(LineKind kind, int fd, std::string& problem, bool& gone) {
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
        gone = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error != 0;
        problem = gone ? "the caller's line is gone" : name + " is not a connected socket";
        return false;
      }
      break;
    }
  }
  return true;
}

void LinePort::ReadTerminalKeys() {
  if (isatty(STDIN_FILENO)) inputFd_ = STDIN_FILENO;
}

bool LinePort::HasInput() const { return inputFd_ >= 0; }

bool LinePort::Wait(int64_t waitUs, bool reading, bool blocked) const {
  pollfd fds[2];
  nfds_t count = 0;
  reading = reading && inputFd_ >= 0;
  if (reading) fds[count++] = pollfd{inputFd_, POLLIN, 0};
  if (blocked) fds[count++] = pollfd{outputFd_, POLLOUT, 0};
  const int timeoutMs = static_cast<int>(std::max<int64_t>(0, (waitUs + 999) / 1000));
  return poll(fds, count, timeoutMs) > 0 && reading && fds[0].revents != 0;
}

PortResult LinePort::Read(char* bytes, size_t size, size_t& read) {
  read = 0;
  ssize_t n;
  if (kind_ == LineKind::kTelnet) {
    n = recv(inputFd_, bytes, size, MSG_DONTWAIT);
  } else {
    if (!Ready(inputFd_, POLLIN)) return PortResult::kWouldBlock;
    n = ::read(inputFd_, bytes, size);
  }
  if (n <= 0) return Failed(n);  // 0: the end of input
  read = static_cast<size_t>(n);
  return PortResult::kDone;
}

PortResult LinePort::Write(const char* bytes, size_t size, size_t& written) {
  written = 0;
  ssize_t n;
  if (kind_ == LineKind::kTelnet) {
    n = send(outputFd_, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  } else {
    // The descriptor may be shared with the board and blocking: write only what it takes now.
    if (!Ready(outputFd_, POLLOUT)) return PortResult::kWouldBlock;
    n = ::write(outputFd_, bytes, std::min(size, kMaxBlockingWrite));
  }
  if (n <= 0) return Failed(n);
  written = static_cast<size_t>(n);
  return PortResult::kDone;
}

size_t LinePort::Queued() const {
  int count = 0;
  struct stat info {};
  if (fstat(outputFd_, &info) != 0) return 0;
  // A pipe tells how much its reader has not read; a socket and a terminal their output queue.
  const unsigned long request = S_ISFIFO(info.st_mode) ? FIONREAD : TIOCOUTQ;
  if (ioctl(outputFd_, request, &count) != 0 || count < 0) return 0;
  return static_cast<size_t>(count);
}

void LinePort::TakeModes() {
  modes_.Take(kind_ == LineKind::kSerial ? SerialModes : TerminalModes);
}

void LinePort::RestoreModes() { modes_.Restore(); }

void LinePort::DropTerminalInput() {
  if (modes_.Fd() >= 0) tcflush(modes_.Fd(), TCIFLUSH);
}

bool LinePort::SharedTerminal() const {
  return (kind_ == LineKind::kTerminal || kind_ == LineKind::kStdio) && isatty(outputFd_);
}

bool LinePort::TerminalSize(int& columns, int& rows) const {
  winsize size{};
  if (!SharedTerminal() || ioctl(outputFd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 ||
      size.ws_row == 0)
    return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

}  // namespace door
