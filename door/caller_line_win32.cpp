// The caller's line on Windows (line_port.h): DOOR32.SYS's inherited socket through Winsock,
// and the console or standard input and output of a local logon or a stdio door. The console
// shows the screen's escape sequences itself (virtual-terminal output) in code page 437 or
// UTF-8 (its modes and size: caller_line_win32_console.cpp), and its keys are read as events
// and sent on as the bytes a terminal sends for them.
// Winsock first: windows.h would bring in the old one.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <algorithm>
#include <string>

#include "door/door_signals.h"
#include "door/line_port.h"

namespace door {

namespace {

// Writes that may block are no larger than a pipe takes at once.
constexpr size_t kMaxBlockingWrite = 4096;
// A pipe cannot be waited on: it is looked at this often while a wait lasts.
constexpr DWORD kPipePollMs = 5;

SOCKET Socket(uintptr_t socket) { return static_cast<SOCKET>(socket); }

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

DWORD WaitMs(int64_t waitUs) {
  return static_cast<DWORD>(std::clamp<int64_t>((waitUs + 999) / 1000, 0, 24 * 3600 * 1000));
}

void AppendUtf8(std::string& out, wchar_t c) {
  const unsigned u = static_cast<unsigned>(c);
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// The bytes a VT terminal sends for a key pressed at the console; none for a key it sends
// nothing for (a shift key alone).
void KeyBytes(const KEY_EVENT_RECORD& key, std::string& out) {
  const char* sequence = nullptr;
  switch (key.wVirtualKeyCode) {
    case VK_UP:
      sequence = "\x1b[A";
      break;
    case VK_DOWN:
      sequence = "\x1b[B";
      break;
    case VK_RIGHT:
      sequence = "\x1b[C";
      break;
    case VK_LEFT:
      sequence = "\x1b[D";
      break;
    case VK_HOME:
      sequence = "\x1b[H";
      break;
    case VK_END:
      sequence = "\x1b[F";
      break;
    case VK_ESCAPE:
      sequence = "\x1b";
      break;
    default:
      break;
  }
  for (WORD i = 0; i < std::max<WORD>(1, key.wRepeatCount); ++i) {
    if (sequence != nullptr) {
      out += sequence;
    } else if (key.uChar.UnicodeChar != 0) {
      AppendUtf8(out, key.uChar.UnicodeChar);
    }
  }
}

// Whether a pipe's far end has gone, or bytes wait in it (available); a handle that is no pipe
// (a file, the null device) always has something to read, if only its end.
bool PipeReady(HANDLE handle, DWORD& available) {
  available = 0;
  if (GetFileType(handle) != FILE_TYPE_PIPE) return true;
  if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return true;
  return available > 0;
}

PortResult SocketFailure() {
  const int error = WSAGetLastError();
  if (error == WSAEWOULDBLOCK) return PortResult::kWouldBlock;
  if (error == WSAEINTR) return PortResult::kInterrupted;
  return PortResult::kGone;
}

}  // namespace

LinePort::~LinePort() {
  if (ownSocket_) closesocket(Socket(socket_));
}

bool LinePort::Open(LineKind kind, int handle, std::string& problem, bool& gone) {
  kind_ = kind;
  input_ = GetStdHandle(STD_INPUT_HANDLE);
  output_ = GetStdHandle(STD_OUTPUT_HANDLE);
  consoleInput_ = IsConsole(input_);
  consoleOutput_ = IsConsole(output_);
  const std::string name = "handle " + std::to_string(handle);
  switch (kind) {
    case LineKind::kTerminal:
      return true;
    case LineKind::kStdio:
      reading_ = true;
      return true;
    case LineKind::kSerial:
      problem = name + ": a serial handle is not taken on Windows (comm type 2, telnet, is)";
      return false;
    case LineKind::kTelnet:
      break;
  }
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    problem = "Winsock does not start";
    return false;
  }
  SOCKET s = static_cast<SOCKET>(static_cast<uintptr_t>(static_cast<unsigned>(handle)));
  int type = 0;
  int length = sizeof type;
  if (getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) != 0 &&
      WSAGetLastError() == WSAENOTSOCK) {
    // Wine's Winsock knows an inherited socket's handle only once it is opened again from
    // its protocol information; Windows takes the handle as it is and never comes here.
    WSAPROTOCOL_INFOW info{};
    if (WSADuplicateSocketW(s, GetCurrentProcessId(), &info) == 0) {
      const SOCKET copy =
          WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, 0);
      if (copy != INVALID_SOCKET) {
        s = copy;
        ownSocket_ = true;
        length = sizeof type;
        getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length);
      }
    }
  }
  socket_ = static_cast<uintptr_t>(s);
  if (type == 0) {
    problem = name + " is not a socket";
    return false;
  }
  if (type != SOCK_STREAM) {
    problem = name + " is not a stream (TCP) socket";
    return false;
  }
  sockaddr_storage peer{};
  int peerLength = sizeof peer;
  if (getpeername(s, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
    int error = 0;
    int errorLength = sizeof error;
    gone =
        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &errorLength) == 0 &&
        error != 0;
    problem = gone ? "the caller's line is gone" : name + " is not a connected socket";
    return false;
  }
  // Reads and writes never wait: the waits are select()'s.
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  reading_ = true;
  return true;
}

void LinePort::ReadTerminalKeys() { reading_ = consoleInput_; }

bool LinePort::HasInput() const { return reading_; }

bool LinePort::Wait(int64_t waitUs, bool reading, bool blocked) const {
  reading = reading && reading_;
  const DWORD waitMs = WaitMs(waitUs);
  if (kind_ == LineKind::kTelnet) {
    fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    if (reading) FD_SET(Socket(socket_), &readable);
    if (blocked) FD_SET(Socket(socket_), &writable);
    timeval timeout{static_cast<long>(waitMs / 1000), static_cast<long>(waitMs % 1000 * 1000)};
    if (!reading && !blocked) {
      WaitForSingleObject(SignalEvent(), waitMs);
      return false;
    }
    return select(0, &readable, &writable, nullptr, &timeout) > 0 && reading &&
           FD_ISSET(Socket(socket_), &readable);
  }
  if (reading && consoleInput_) {
    HANDLE handles[2] = {input_, SignalEvent()};
    return WaitForMultipleObjects(2, handles, FALSE, waitMs) == WAIT_OBJECT_0;
  }
  if (reading) {
    const ULONGLONG until = GetTickCount64() + waitMs;
    for (;;) {
      DWORD available = 0;
      if (PipeReady(input_, available)) return true;
      const ULONGLONG now = GetTickCount64();
      if (now >= until) return false;
      if (WaitForSingleObject(SignalEvent(),
                              std::min<DWORD>(kPipePollMs, static_cast<DWORD>(until - now))) ==
          WAIT_OBJECT_0)
        return false;
    }
  }
  WaitForSingleObject(SignalEvent(), waitMs);
  return false;
}

PortResult LinePort::Read(char* bytes, size_t size, size_t& read) {
  read = 0;
  if (kind_ == LineKind::kTelnet) {
    const int n = recv(Socket(socket_), bytes, static_cast<int>(size), 0);
    if (n == 0) return PortResult::kGone;
    if (n < 0) return SocketFailure();
    read = static_cast<size_t>(n);
    return PortResult::kDone;
  }
  if (consoleInput_) {
    // Every event waiting, its keys as bytes; the rest (focus, mouse, size) is dropped.
    std::string keys;
    DWORD count = 0;
    while (keys.size() + 16 < size && GetNumberOfConsoleInputEvents(input_, &count) && count > 0) {
      INPUT_RECORD record;
      DWORD got = 0;
      if (!ReadConsoleInputW(input_, &record, 1, &got) || got == 0) break;
      if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown)
        KeyBytes(record.Event.KeyEvent, keys);
    }
    if (keys.empty()) return PortResult::kWouldBlock;
    read = std::min(size, keys.size());
    keys.copy(bytes, read);
    return PortResult::kDone;
  }
  DWORD available = 0;
  if (!PipeReady(input_, available)) return PortResult::kWouldBlock;
  DWORD n = 0;
  const DWORD want = static_cast<DWORD>(available > 0 ? std::min<size_t>(size, available) : size);
  if (!ReadFile(input_, bytes, want, &n, nullptr) || n == 0) return PortResult::kGone;
  read = n;
  return PortResult::kDone;
}

PortResult LinePort::Write(const char* bytes, size_t size, size_t& written) {
  written = 0;
  if (kind_ == LineKind::kTelnet) {
    const int n =
        send(Socket(socket_), bytes, static_cast<int>(std::min<size_t>(size, 1 << 20)), 0);
    if (n <= 0) return n == 0 ? PortResult::kGone : SocketFailure();
    written = static_cast<size_t>(n);
    return PortResult::kDone;
  }
  DWORD n = 0;
  if (!WriteFile(output_, bytes, static_cast<DWORD>(std::min(size, kMaxBlockingWrite)), &n,
                 nullptr))
    return PortResult::kGone;  // the pipe's reader is gone
  written = n;
  return PortResult::kDone;
}

// Neither a socket nor a pipe tells what it still holds.
size_t LinePort::Queued() const { return 0; }

}  // namespace door
