// A door that takes its telnet callers itself (--listen ADDRESS:PORT): the program listens on a
// TCP address, and each caller it accepts gets a process of its own that runs the very session
// the DOOR32.SYS telnet socket door runs on the accepted socket. The listener counts the calls
// against --max-callers (one more caller is told the lines are busy and is let go), writes a
// line on standard error as each call ends, and on SIGTERM, SIGINT or SIGHUP stops taking
// calls, ends every call (each puts its caller's terminal back) and returns 0.
//
// The parts without sockets (the address's parsing, the log's words, the call's line plan) are
// here and in listener.cpp; the sockets and processes are listener_posix.cpp's, and on Windows
// listener_win32.cpp refuses --listen.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "door/line_plan.h"

namespace door {

// What --listen names: a host (an IPv4 address, an IPv6 address or a name) and a port; port 0
// lets the system choose one, which the listener prints.
struct ListenAddress {
  std::string host;
  uint16_t port = 0;
};

// "HOST:PORT" or "[IPV6]:PORT": 127.0.0.1:2323, [::1]:2323, 0.0.0.0:23, localhost:2323. On a
// fault: nullopt, with problem saying what is wrong.
std::optional<ListenAddress> ParseListenAddress(std::string_view text, std::string& problem);

constexpr uint32_t kDefaultMaxCallers = 16;
constexpr uint32_t kMostMaxCallers = 1000;

struct ListenOptions {
  std::optional<ListenAddress> address;  // none: no --listen
  uint32_t maxCallers = kDefaultMaxCallers;
};

// --listen ADDRESS:PORT and --max-callers N (1 to kMostMaxCallers).
void AddListenOptions(cli::OptionParser& parser, ListenOptions& options);

// The line of a call the listener took on socket fd: a telnet socket door with no drop file,
// so of no known speed, the board's screen size or time; minutes, when given, is its time.
LinePlan PlanListenedCall(int fd, std::optional<uint32_t> minutes, CharsetOption charset);

// What a telnet board sends a new caller before it starts a door: it will echo and suppress
// go-ahead, so that the caller's client sends each key as typed and shows nothing itself.
constexpr std::string_view kTelnetGreeting = "\xff\xfb\x01\xff\xfb\x03";
// What one caller too many is sent before the line is closed.
constexpr std::string_view kBusyLine = "All lines are busy; please call again later.\r\n";

// A call's process ends with its session's status; this private one tells the listener that
// the caller's time ran out (the session's own status for it is 0, as for Esc).
constexpr int kCallTimeUpStatus = 100;
// How a call ended, from its process's wait status: "hung up", "left", "time up", "broke off
// with Ctrl-C", "ended by the listener" (its SIGTERM while the listener ends), ...
std::string CallEndWords(int waitStatus, bool listenerEnding);
// The log line of a call: "2027-01-03T23:59:01Z [::1]:51234 hung up after 12 s\n", the time
// in UTC.
std::string CallLogLine(std::time_t when, std::string_view peer, std::string_view what,
                        int64_t seconds);
// The line of a caller turned away: "2027-01-03T23:59:01Z 127.0.0.1:4711 turned away: all
// lines are busy\n".
std::string BusyLogLine(std::time_t when, std::string_view peer);
// An address and port as a log names them: 127.0.0.1:51234, [::1]:51234.
std::string PeerName(std::string_view address, uint16_t port);

// Runs the listener until a signal ends it. serve runs in the call's own process with the
// accepted socket, after the greeting; its return is that process's status (the session's).
// Returns the program's status: 0 after a signal; after one line on standard error, 1 when the
// address cannot be listened on, cli::kExitUsage when its name cannot be resolved.
int Listen(const ListenOptions& options, const char* program,
           const std::function<int(int fd)>& serve);

}  // namespace door
