// The listener's sockets and processes on a POSIX system (listener.h): one process a call,
// forked after accept, so that a call is the socket door's session on the accepted descriptor
// and nothing one call does can touch another's.
//
// The listener's own signals (SIGCHLD and the three that end it) are blocked but in ppoll(),
// so that none is lost between a check and the wait. A call's process gets the signal
// dispositions and mask the program started with back, and a process group of its own: a
// Ctrl-C at the listener's terminal reaches the listener alone, which ends the calls with
// SIGTERM, which each session ends by as a door does, its caller's terminal put back.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "cli/exit_status.h"
#include "door/door_signals.h"
#include "door/listener.h"
#include "door/session.h"
#include "door/standard_error.h"

namespace door {

namespace {

// The signals that end the listener; SIGCHLD is its call ending.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Calls still running this long after the listener has ended them are killed.
constexpr int64_t kEndGraceUs = 15 * 1000 * 1000;
// A caller turned away is let go once its side closes, or after this.
constexpr int64_t kTurnedAwayLingerUs = 2 * 1000 * 1000;
constexpr size_t kMostTurnedAway = 64;

volatile sig_atomic_t endingSignal = 0;
volatile sig_atomic_t callEnded = 0;

void OnEnding(int signal) { endingSignal = signal; }
void OnChild(int) { callEnded = 1; }

struct Call {
  pid_t pid;
  std::string peer;
  int64_t startUs;
};

struct TurnedAway {
  int fd;
  int64_t untilUs;
};

std::string SocketName(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = "?";
  uint16_t port = 0;
  if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    port = ntohs(in6.sin6_port);
  } else if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    port = ntohs(in.sin_port);
  }
  return PeerName(text, port);
}

void SetPort(sockaddr* address, uint16_t port) {
  if (address->sa_family == AF_INET6)
    reinterpret_cast<sockaddr_in6*>(address)->sin6_port = htons(port);
  if (address->sa_family == AF_INET)
    reinterpret_cast<sockaddr_in*>(address)->sin_port = htons(port);
}

uint16_t PortOf(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (address.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

class Listener {
 public:
  Listener(const ListenOptions& options, const char* program,
           const std::function<int(int fd)>& serve)
      : options_(options), program_(program), serve_(serve) {}

  int Run();

 private:
  std::optional<int> Bind();
  void CatchSignals();
  bool Accept(int listening);
  void StartCall(int fd, const std::string& peer);
  [[noreturn]] void RunCall(int fd, pid_t listener);
  void TurnAway(int fd, const std::string& peer);
  void LetTurnedAwayGo(int64_t nowUs, bool all);
  void Reap();
  void EndCalls();
  void Say(const std::string& line) const { SayOnStandardError(line); }
  std::string Problem(const std::string& what) const {
    return std::string(program_) + ": --listen " +
           PeerName(options_.address->host, options_.address->port) + ": " + what + "\n";
  }

  const ListenOptions& options_;
  const char* program_;
  const std::function<int(int fd)>& serve_;
  std::vector<int> listening_;
  std::vector<Call> calls_;
  std::vector<TurnedAway> turnedAway_;
  struct sigaction started_[std::size(kEndingSignals) + 1] = {};
  sigset_t startedMask_{};
  sigset_t waitMask_{};
  bool ending_ = false;
};

// Every address the host names is listened on (a name such as localhost may give ::1 and
// 127.0.0.1); with port 0, all on the port the system gave the first. An address the system
// cannot have (no IPv6 on this machine) is passed over while another one binds.
std::optional<int> Listener::Bind() {
  const ListenAddress& where = *options_.address;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(where.port);
  if (const int error = getaddrinfo(where.host.c_str(), port.c_str(), &hints, &found)) {
    Say(Problem(gai_strerror(error)));
    return cli::kExitUsage;
  }
  uint16_t chosen = where.port;
  std::string firstProblem;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd =
        socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      if (firstProblem.empty()) firstProblem = std::strerror(errno);
      continue;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (a->ai_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    SetPort(a->ai_addr, chosen);
    if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
      const int error = errno;
      close(fd);
      // A port in use or not ours is the whole listener's fault; a missing address family
      // only that address's.
      if (error != EADDRNOTAVAIL && error != EAFNOSUPPORT) {
        freeaddrinfo(found);
        Say(Problem(std::strerror(error)));
        return 1;
      }
      if (firstProblem.empty()) firstProblem = std::strerror(error);
      continue;
    }
    if (chosen == 0) chosen = PortOf(fd);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    Say(std::string(program_) + ": listening on " + SocketName(bound) + "\n");
    listening_.push_back(fd);
  }
  freeaddrinfo(found);
  if (listening_.empty()) {
    Say(Problem(firstProblem.empty() ? "no address to listen on" : firstProblem));
    return 1;
  }
  return std::nullopt;
}

void Listener::CatchSignals() {
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGCHLD);
  for (const int signal : kEndingSignals) sigaddset(&blocked, signal);
  sigprocmask(SIG_BLOCK, &blocked, &startedMask_);
  waitMask_ = startedMask_;
  sigdelset(&waitMask_, SIGCHLD);
  for (const int signal : kEndingSignals) sigdelset(&waitMask_, signal);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  size_t i = 0;
  for (const int signal : kEndingSignals) {
    sigaction(signal, nullptr, &started_[i++]);
    // One the listener was started with ignored (nohup) stays ignored.
    if (started_[i - 1].sa_handler == SIG_IGN && signal != SIGINT) continue;
    action.sa_handler = OnEnding;
    sigaction(signal, &action, nullptr);
  }
  sigaction(SIGCHLD, nullptr, &started_[i]);
  action.sa_handler = OnChild;
  action.sa_flags = SA_NOCLDSTOP;
  sigaction(SIGCHLD, &action, nullptr);
  IgnoreBrokenPipes();
}

// False when the system has no descriptor or memory for a call now: the caller stays queued,
// and the listener waits a moment instead of polling a socket that stays ready.
bool Listener::Accept(int listening) {
  for (;;) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = accept4(listening, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0)  // none left, one that went before it was taken, or no room
      return errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM;
    const std::string name = SocketName(peer);
    if (calls_.size() >= options_.maxCallers) {
      TurnAway(fd, name);
    } else {
      StartCall(fd, name);
    }
  }
}

void Listener::StartCall(int fd, const std::string& peer) {
  const pid_t listener = getpid();
  const pid_t pid = fork();
  if (pid == 0) RunCall(fd, listener);
  close(fd);
  if (pid < 0) {
    Say(Problem(std::string("a call's process: ") + std::strerror(errno)));
    return;
  }
  calls_.push_back({pid, peer, NowUs()});
}

// The call's process: the program's own signals back, nothing of the listener's left open,
// the board's greeting, then the socket door's session. Its status tells the listener how the
// call ended.
void Listener::RunCall(int fd, pid_t listener) {
  setpgid(0, 0);
#if defined(__linux__)
  // A listener killed outright takes its calls with it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != listener) std::_Exit(cli::kExitLineGone);
#endif
  size_t i = 0;
  for (const int signal : kEndingSignals) sigaction(signal, &started_[i++], nullptr);
  sigaction(SIGCHLD, &started_[i], nullptr);
  sigprocmask(SIG_SETMASK, &startedMask_, nullptr);
  for (const int listening : listening_) close(listening);
  for (const TurnedAway& t : turnedAway_) close(t.fd);
  Session::QuietLineGone();
  if (send(fd, kTelnetGreeting.data(), kTelnetGreeting.size(), MSG_NOSIGNAL) < 0)
    std::_Exit(cli::kExitLineGone);
  const int status = serve_(fd);
  std::exit(status == cli::kExitOk && Session::LastEnd() == SessionEnd::kTimeUp ? kCallTimeUpStatus
                                                                                : status);
}

// The busy line goes out and the caller's side is let close first, so that what its client
// sent meanwhile does not make the close a reset that loses the line.
void Listener::TurnAway(int fd, const std::string& peer) {
  Say(BusyLogLine(std::time(nullptr), peer));
  if (send(fd, kBusyLine.data(), kBusyLine.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 ||
      shutdown(fd, SHUT_WR) != 0 || turnedAway_.size() >= kMostTurnedAway) {
    close(fd);
    return;
  }
  turnedAway_.push_back({fd, NowUs() + kTurnedAwayLingerUs});
}

void Listener::LetTurnedAwayGo(int64_t nowUs, bool all) {
  for (size_t i = 0; i < turnedAway_.size();) {
    char bytes[512];
    ssize_t n;
    while ((n = recv(turnedAway_[i].fd, bytes, sizeof bytes, MSG_DONTWAIT)) > 0) {
    }
    const bool closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    if (all || closed || nowUs >= turnedAway_[i].untilUs) {
      close(turnedAway_[i].fd);
      turnedAway_[i] = turnedAway_.back();
      turnedAway_.pop_back();
    } else {
      ++i;
    }
  }
}

void Listener::Reap() {
  callEnded = 0;
  int status = 0;
  pid_t pid;
  while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
    for (size_t i = 0; i < calls_.size(); ++i) {
      if (calls_[i].pid != pid) continue;
      Say(CallLogLine(std::time(nullptr), calls_[i].peer,
                      CallEndWords(status, ending_ || endingSignal != 0),
                      (NowUs() - calls_[i].startUs) / 1000000));
      calls_.erase(calls_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

// No more calls are taken; each one running is ended as a door's SIGTERM ends it, and waited
// for.
void Listener::EndCalls() {
  ending_ = true;
  for (const int fd : listening_) close(fd);
  listening_.clear();
  LetTurnedAwayGo(0, true);
  for (const Call& call : calls_) kill(call.pid, SIGTERM);
  const int64_t killAtUs = NowUs() + kEndGraceUs;
  bool killed = false;
  while (!calls_.empty()) {
    const int64_t now = NowUs();
    if (now >= killAtUs && !killed) {
      for (const Call& call : calls_) kill(call.pid, SIGKILL);
      killed = true;
    }
    const int64_t waitUs = killed ? 1000000 : killAtUs - now;
    const timespec timeout{static_cast<time_t>(waitUs / 1000000),
                           static_cast<long>(waitUs % 1000000) * 1000};
    ppoll(nullptr, 0, &timeout, &waitMask_);
    Reap();
  }
}

int Listener::Run() {
  // Caught before the first "listening on" line, so that whoever reads it may end the
  // listener with a signal at once.
  CatchSignals();
  if (const std::optional<int> status = Bind()) return *status;
  std::vector<pollfd> polled;
  while (endingSignal == 0) {
    polled.clear();
    for (const int fd : listening_) polled.push_back({fd, POLLIN, 0});
    for (const TurnedAway& t : turnedAway_) polled.push_back({t.fd, POLLIN, 0});
    const timespec linger{0, 100 * 1000 * 1000};
    const int ready =
        ppoll(polled.data(), polled.size(), turnedAway_.empty() ? nullptr : &linger, &waitMask_);
    if (callEnded != 0) Reap();
    if (ready <= 0) {
      if (!turnedAway_.empty()) LetTurnedAwayGo(NowUs(), false);
      continue;
    }
    bool room = true;
    for (size_t i = 0; i < listening_.size(); ++i)
      if (polled[i].revents != 0) room = Accept(listening_[i]) && room;
    LetTurnedAwayGo(NowUs(), false);
    if (!room) {
      const timespec moment{0, 100 * 1000 * 1000};
      ppoll(nullptr, 0, &moment, &waitMask_);
    }
  }
  EndCalls();
  return cli::kExitOk;
}

}  // namespace

int Listen(const ListenOptions& options, const char* program,
           const std::function<int(int fd)>& serve) {
  Listener listener(options, program, serve);
  return listener.Run();
}

}  // namespace door
