// The listener's parts without sockets (listener.h).
#include "door/listener.h"

#include <csignal>
#include <cstdio>

#include "cli/exit_status.h"
#include "door/drop_file.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace door {

namespace {

constexpr const char kAddressForm[] = "is not ADDRESS:PORT ([::1]:2323, 127.0.0.1:2323, a name)";

std::string UtcTime(std::time_t when) {
  std::tm parts{};
#if defined(_WIN32)
  gmtime_s(&parts, &when);
#else
  gmtime_r(&when, &parts);
#endif
  // A four-digit year needs 20 characters and the terminator.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace

// The first character picks the form; both branches only split host from port, and the checks
// after them serve both. problem is written only on failure, which the --listen option relies on.
std::optional<ListenAddress> ParseListenAddress(std::string_view text, std::string& problem) {
  const std::string quoted = cli::Quoted(text);
  ListenAddress address;
  std::string_view port;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    // The size test comes before the index, so "[::1]" with nothing after it is refused without
    // reading past the end. In "[::1]:2323" close is 4, the host is the 3 characters from 1, and
    // the port starts at 6.
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      problem = quoted + " " + kAddressForm;
      return std::nullopt;
    }
    address.host = std::string(text.substr(1, close - 1));
    port = text.substr(close + 2);
    if (address.host.find(':') == std::string::npos) {
      problem = quoted + ": only an IPv6 address goes in brackets";
      return std::nullopt;
    }
  } else {
    // Splitting at the last colon leaves "::1" as the host of "::1:2323", and the colon still in
    // it brings the hint about brackets instead of a complaint about the port.
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
      problem = quoted + " " + kAddressForm;
      return std::nullopt;
    }
    address.host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
    if (address.host.find(':') != std::string::npos) {
      problem = quoted + ": an IPv6 address goes in brackets: [ADDRESS]:PORT";
      return std::nullopt;
    }
  }
  if (address.host.empty()) {
    problem = quoted + ": the address is missing before the port";
    return std::nullopt;
  }
  // Compared as unsigned, so that bytes from 0x80 up don't turn negative where char is signed and
  // get refused as control characters.
  for (const char c : address.host)
    if (static_cast<unsigned char>(c) <= ' ' || c == '[' || c == ']' || c == '/') {
      problem = quoted + ": " + cli::Quoted(address.host) + " is no address or host name";
      return std::nullopt;
    }
  // The upper bound makes the narrowing to uint16_t below lossless.
  const std::optional<uint32_t> number = cli::ParseWholeNumber(port, 0, 65535);
  if (!number) {
    problem = quoted + ": the port " + cli::NotAWholeNumber(port, 0, 65535);
    return std::nullopt;
  }
  address.port = static_cast<uint16_t>(*number);
  return address;
}

void AddListenOptions(cli::OptionParser& parser, ListenOptions& options) {
  parser.Add("--listen", [&options](const std::string& value) {
    std::string problem;
    // A bad value also clears any address set before; an empty problem tells the parser that the
    // value was taken.
    options.address = ParseListenAddress(value, problem);
    return problem;
  });
  parser.AddWholeNumber("--max-callers", 1, kMostMaxCallers, options.maxCallers);
}

LinePlan PlanListenedCall(int fd, std::optional<uint32_t> minutes, CharsetOption charset) {
  // Planned as the DOOR32.SYS of a telnet caller would have it: what a drop file gives besides
  // (speed, screen, time) is unknown, and without --minutes the call has no time limit.
  DropFile drop;
  drop.line = DropLine::kTelnet;
  drop.handle = fd;
  // Neither false changes the plan: kTelnet never looks at standard input, and a door never gets
  // as far as the locale.
  LinePlan plan = PlanLine(drop, minutes, charset, false, false);
  // PlanLine falls back on the drop file's secondsLeft, which here is only DropFile's default and
  // not a board's limit.
  if (!minutes) plan.secondsLeft.reset();
  return plan;
}

std::string CallEndWords(int waitStatus, bool listenerEnding) {
#if defined(_WIN32)
  (void)listenerEnding;
  return "ended with status " + std::to_string(waitStatus);
#else
  // Tested first because WEXITSTATUS means something only for a process that exited by itself.
  if (WIFSIGNALED(waitStatus)) {
    const int signal = WTERMSIG(waitStatus);
    // A SIGTERM while the listener isn't ending came from elsewhere and is logged by its number.
    if (signal == SIGTERM && listenerEnding) return "ended by the listener";
    return "ended by signal " + std::to_string(signal);
  }
  const int status = WEXITSTATUS(waitStatus);
  switch (status) {
    case cli::kExitOk:
      return "left";
    // RunCall exits with this in place of kExitOk when the session ended by time, which would
    // otherwise read as "left".
    case kCallTimeUpStatus:
      return "time up";
    case cli::kExitBreak:
      return "broke off with Ctrl-C";
    case cli::kExitLineGone:
      return "hung up";
    default:
      return "ended with status " + std::to_string(status);
  }
#endif
}

std::string CallLogLine(std::time_t when, std::string_view peer, std::string_view what,
                        int64_t seconds) {
  return UtcTime(when) + " " + std::string(peer) + " " + std::string(what) + " after " +
         std::to_string(seconds) + " s\n";
}

std::string BusyLogLine(std::time_t when, std::string_view peer) {
  return UtcTime(when) + " " + std::string(peer) + " turned away: all lines are busy\n";
}

std::string PeerName(std::string_view address, uint16_t port) {
  // Only an IPv6 address holds a colon, so the brackets keep its port apart. They also restore
  // those ParseListenAddress took off when the listener names its own address in a problem.
  const bool v6 = address.find(':') != std::string_view::npos;
  return (v6 ? "[" + std::string(address) + "]" : std::string(address)) + ":" +
         std::to_string(port);
}

}  // namespace door
