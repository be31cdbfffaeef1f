// What the door host is to do with the caller, decided from the command line, the drop file
// and how it was started, before anything is touched: which line, which characters, which
// screen size, how much time. Kept apart from the host so that the rules read in one place
// and are tested without a process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/arguments.h"
#include "door/caller_line.h"
#include "door/drop_file.h"

namespace door {

// What the caller's terminal is sent: the screen with escape sequences in UTF-8 or in code
// page 437 bytes, or as plain text.
enum class LineOutput : uint8_t { kUtf8, kCp437, kPlain };
enum class CharsetOption : uint8_t { kAuto, kUtf8, kCp437 };

struct LinePlan {
  LineKind kind = LineKind::kTerminal;
  int fd = -1;  // the inherited descriptor of kSerial and kTelnet
  // A door, where a caller is on the far side: standard input not a terminal, a remote logon
  // or a socket. Its end of input is the end of the call.
  bool door = false;
  LineOutput output = LineOutput::kUtf8;
  int columns = 0, rows = 0;           // the screen the board gave; 0: the ad's own choice
  std::optional<int64_t> secondsLeft;  // none: no limit
};

// stdinIsTerminal: whether standard input is a terminal device; localeUtf8: whether the
// locale asks for UTF-8 (LocaleAsksUtf8).
LinePlan PlanLine(const std::optional<DropFile>& drop, std::optional<uint32_t> minutes,
                  CharsetOption charset, bool stdinIsTerminal, bool localeUtf8);

// The options of a door's line: --minutes N (0 to 1440, the caller's time left) and --bps N
// (10 to 100,000,000 bits a second).
void AddLineOptions(cli::OptionParser& parser, std::optional<uint32_t>& minutes, uint32_t& bps);

// Opens line as the plan says. nullopt once it is open; else the program's status, after one
// line on standard error: the caller already gone (cli::kExitLineGone), or the drop file's
// handle unusable (cli::kExitBadDropFile, the line naming dropPath).
std::optional<int> OpenPlannedLine(CallerLine& line, const LinePlan& plan, const char* program,
                                   const std::string& dropPath);

// Whether a locale's name names UTF-8 ("en_US.UTF-8", "C.utf8"), installed or not.
bool LocaleNameSaysUtf8(const char* name);
// The locale that decides the characters, by its name: LC_ALL, else LC_CTYPE, else LANG, the
// first that is set and not empty; UTF-8 too when the installed locale's character set is.
bool LocaleAsksUtf8();

}  // namespace door
