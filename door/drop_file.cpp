#include "door/drop_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "door/drop_file_lines.h"

namespace door {

namespace {

// What ends a folder's name in a path: Windows takes a backslash as well.
#if defined(_WIN32)
constexpr const char* kPathSeparators = "/\\";
#else
constexpr const char* kPathSeparators = "/";
#endif

using drop_lines::Fields;
using drop_lines::kSaturated;
using drop_lines::Upper;

// Longer than any drop file: a file this big is not one, and is not read whole into memory.
constexpr std::streamsize kMaxFileBytes = 64 * 1024;

// A speed is read where it can be and left unknown where not: no caller is turned away for it.
// DORINFOn.DEF writes it with its line settings ("9600 BAUD,N,8,1").
uint32_t SpeedOf(std::string_view text) {
  text = drop_lines::Trimmed(text);
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  const std::optional<int64_t> bps = drop_lines::ParseNumber(text.substr(0, digits), false);
  return bps ? static_cast<uint32_t>(std::clamp<int64_t>(*bps, 0, 1000 * 1000 * 1000)) : 0;
}

int64_t ClampSeconds(int64_t seconds) { return std::clamp<int64_t>(seconds, 0, kMaxSecondsLeft); }
int64_t SecondsOfMinutes(int64_t minutes) {
  return ClampSeconds(std::clamp<int64_t>(minutes, -1, kSaturated) * 60);
}

// DOOR32.SYS: 1 comm type (0 local, 1 serial, 2 telnet), 2 comm or socket handle, 9 minutes
// left, 10 emulation (0 ASCII, 1 ANSI, 2 AVATAR, 3 RIP, ...; all but ASCII take ANSI).
bool ParseDoor32Sys(const Fields& f, DropFile& drop, std::string& problem) {
  const std::optional<int64_t> type = f.Number(1, "comm type", false, problem);
  if (!type) return false;
  if (*type < 0 || *type > 2) {
    problem = Fields::Where(1, "comm type") + ": " + cli::Quoted(f.Text(1)) +
              " is none of 0 (local), 1 (serial) and 2 (telnet)";
    return false;
  }
  drop.line = *type == 0 ? DropLine::kLocal : *type == 1 ? DropLine::kSerial : DropLine::kTelnet;
  drop.bps = SpeedOf(f.Text(3));
  if (drop.line != DropLine::kLocal) {
    const std::optional<int64_t> handle = f.Number(2, "comm handle", false, problem);
    if (!handle) return false;
    if (*handle < 0 || *handle > INT_MAX) {
      problem = Fields::Where(2, "comm handle") + ": " + cli::Quoted(f.Text(2)) +
                " is no descriptor number";
      return false;
    }
    drop.handle = static_cast<int>(*handle);
  }
  const std::optional<int64_t> minutes = f.Number(9, "minutes left", false, problem);
  if (!minutes) return false;
  drop.secondsLeft = SecondsOfMinutes(*minutes);
  const std::optional<int64_t> emulation = f.NumberOr(10, "emulation", 1, problem);
  if (!emulation) return false;
  drop.ansi = *emulation != 0;
  return true;
}

// DOOR.SYS: 1 "COMn:", 18 seconds left, 19 minutes left, 20 graphics (GR ANSI, NG plain text,
// 7E a 7-bit caller, who gets plain text too). The seconds are the finer of the two times; a
// file whose seconds are no number but whose minutes are still serves.
bool ParseDoorSys(const Fields& f, DropFile& drop, std::string& problem) {
  const std::optional<DropLine> line = f.ComPort(1, problem);
  if (!line) return false;
  drop.line = *line;
  drop.bps = SpeedOf(f.Text(2));
  std::string secondsProblem;
  const std::optional<int64_t> seconds = f.Number(18, "seconds left", false, secondsProblem);
  if (seconds) {
    drop.secondsLeft = ClampSeconds(*seconds);
  } else {
    const std::optional<int64_t> minutes = f.Number(19, "minutes left", false, problem);
    if (!minutes) {
      if (f.Has(18)) problem = secondsProblem;
      return false;
    }
    drop.secondsLeft = SecondsOfMinutes(*minutes);
  }
  const std::string graphics = Upper(f.Text(20));
  if (graphics.empty() || graphics == "GR") {
    drop.ansi = true;
  } else if (graphics == "NG" || graphics == "7E") {
    drop.ansi = false;
  } else {
    problem = Fields::Where(20, "graphics") + ": " + cli::Quoted(f.Text(20)) +
              " is none of GR, NG and 7E";
    return false;
  }
  return true;
}

// DORINFOn.DEF: 4 "COMn", 10 graphics (0 plain text, 1 ANSI, 2 AVATAR, ...), 12 minutes left.
bool ParseDorinfoDef(const Fields& f, DropFile& drop, std::string& problem) {
  const std::optional<DropLine> line = f.ComPort(4, problem);
  if (!line) return false;
  drop.line = *line;
  drop.bps = SpeedOf(f.Text(5));
  const std::optional<int64_t> minutes = f.Number(12, "minutes left", false, problem);
  if (!minutes) return false;
  drop.secondsLeft = SecondsOfMinutes(*minutes);
  const std::optional<int64_t> graphics = f.NumberOr(10, "graphics", 1, problem);
  if (!graphics) return false;
  drop.ansi = *graphics != 0;
  return true;
}

// CHAIN.TXT: 9 screen columns, 10 screen rows, 14 ANSI (1 or 0), 15 remote (1, or 0 at the
// board's own console), 16 seconds left, often with a fraction.
bool ParseChainTxt(const Fields& f, DropFile& drop, std::string& problem) {
  const std::optional<int64_t> seconds = f.Number(16, "seconds left", true, problem);
  if (!seconds) return false;
  drop.secondsLeft = ClampSeconds(*seconds);
  const std::optional<int64_t> columns = f.NumberOr(9, "screen columns", 0, problem);
  if (!columns) return false;
  const std::optional<int64_t> rows = f.NumberOr(10, "screen rows", 0, problem);
  if (!rows) return false;
  // 0 or less: the board does not know; the ad then takes its own size.
  drop.columns = *columns <= 0 ? 0 : static_cast<int>(std::min<int64_t>(*columns, 255));
  drop.rows = *rows <= 0 ? 0 : static_cast<int>(std::min<int64_t>(*rows, 255));
  const std::optional<int64_t> ansi = f.NumberOr(14, "ANSI", 1, problem);
  if (!ansi) return false;
  drop.ansi = *ansi != 0;
  const std::optional<int64_t> remote = f.NumberOr(15, "remote", 1, problem);
  if (!remote) return false;
  drop.line = *remote == 0 ? DropLine::kLocal : DropLine::kBoard;
  return true;
}

constexpr const char* kSearchOrder[] = {"DOOR32.SYS", "DOOR.SYS", "DORINFO1.DEF", "CHAIN.TXT"};

// The drop file in a folder, by the search order, whatever the letter case of its name.
std::optional<std::string> FindInFolder(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::string found[std::size(kSearchOrder)];
  while (const dirent* entry = readdir(dir)) {
    const std::string name = Upper(entry->d_name);
    for (size_t i = 0; i < std::size(kSearchOrder); ++i)
      if (name == kSearchOrder[i] && found[i].empty()) found[i] = entry->d_name;
  }
  closedir(dir);
  for (const std::string& name : found)
    if (!name.empty()) return folder + (folder.ends_with('/') ? "" : "/") + name;
  return std::nullopt;
}

}  // namespace

std::optional<DropFileKind> DropFileKindOf(std::string_view fileName) {
  const std::string name = Upper(fileName);
  if (name == "DOOR32.SYS") return DropFileKind::kDoor32Sys;
  if (name == "DOOR.SYS") return DropFileKind::kDoorSys;
  if (name == "CHAIN.TXT") return DropFileKind::kChainTxt;
  // DORINFO1.DEF on node 1; other nodes' boards number the file after the node.
  if (name.size() == 12 && name.starts_with("DORINFO") && name.ends_with(".DEF") &&
      ((name[7] >= '0' && name[7] <= '9') || (name[7] >= 'A' && name[7] <= 'Z')))
    return DropFileKind::kDorinfoDef;
  return std::nullopt;
}

std::optional<DropFile> ParseDropFile(DropFileKind kind, std::string_view text,
                                      std::string& problem) {
  // A byte-order mark some editors put in front is no part of the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const Fields fields(text);
  DropFile drop;
  drop.kind = kind;
  bool good = false;
  switch (kind) {
    case DropFileKind::kDoor32Sys:
      good = ParseDoor32Sys(fields, drop, problem);
      break;
    case DropFileKind::kDoorSys:
      good = ParseDoorSys(fields, drop, problem);
      break;
    case DropFileKind::kDorinfoDef:
      good = ParseDorinfoDef(fields, drop, problem);
      break;
    case DropFileKind::kChainTxt:
      good = ParseChainTxt(fields, drop, problem);
      break;
  }
  if (!good) return std::nullopt;
  return drop;
}

std::optional<DropFile> ReadDropFile(const std::string& path, cli::ArgumentProblem& problem) {
  problem.argument = path;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    problem.message = std::strerror(errno);
    return std::nullopt;
  }
  std::string file = path;
  if (S_ISDIR(info.st_mode)) {
    const std::optional<std::string> found = FindInFolder(path);
    if (!found) {
      problem.message = "holds none of DOOR32.SYS, DOOR.SYS, DORINFO1.DEF and CHAIN.TXT";
      return std::nullopt;
    }
    file = *found;
    problem.argument = file;
    if (stat(file.c_str(), &info) != 0) {
      problem.message = std::strerror(errno);
      return std::nullopt;
    }
  }
  // A pipe or a device would be read for ever, or have its bytes taken from someone else.
  if (!S_ISREG(info.st_mode)) {
    problem.message = "is not a regular file";
    return std::nullopt;
  }
  const size_t slash = file.find_last_of(kPathSeparators);
  const std::optional<DropFileKind> kind =
      DropFileKindOf(slash == std::string::npos ? file : file.substr(slash + 1));
  if (!kind) {
    problem.message =
        "is not a drop file the ad reads: DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    problem.message = std::strerror(errno);
    return std::nullopt;
  }
  std::string text(static_cast<size_t>(kMaxFileBytes) + 1, '\0');
  in.read(text.data(), kMaxFileBytes + 1);
  if (in.bad()) {
    problem.message = "cannot be read";
    return std::nullopt;
  }
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > static_cast<size_t>(kMaxFileBytes)) {
    problem.message = "is larger than any drop file (64 KiB)";
    return std::nullopt;
  }
  return ParseDropFile(*kind, text, problem.message);
}

std::string DropFileAmong(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    const size_t slash = argument.find_last_of("/\\");
    if (DropFileKindOf(slash == std::string::npos ? argument : argument.substr(slash + 1)))
      return argument;
  }
  return std::string();
}

}  // namespace door
