// The board's drop file: what a door needs to know of the call it is started for, read from
// whichever of the four common files the board writes (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF,
// CHAIN.TXT), known by its name in any letter case. Only the lines the ad uses are read: the
// caller's line, the time left, whether the caller's terminal takes ANSI and, from CHAIN.TXT,
// the screen's size.
//
// Real files deviate from their formats, so the reader is tolerant: CR LF or LF, blanks around
// values, blank or extra lines after the ones it reads, a trailing "COMn:" colon or a missing
// one, fractions of seconds, and times far beyond a call's (clamped to kMaxSecondsLeft, and a
// negative time to 0). What it cannot use is refused with one line that names the line of the
// file and what is wrong there: a file too short to hold a line it needs, or a value that is
// no number at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"

namespace door {

enum class DropFileKind : uint8_t { kDoor32Sys, kDoorSys, kDorinfoDef, kChainTxt };

// How the board hands the door its caller.
enum class DropLine : uint8_t {
  kLocal,   // a local logon: the terminal the door runs in (DOOR32.SYS 0, COM0:)
  kBoard,   // a remote caller on the line the board gave the door: standard input and output
  kSerial,  // DOOR32.SYS 1: an inherited descriptor of a serial line, named by the handle
  kTelnet,  // DOOR32.SYS 2: an inherited connected TCP socket, named by the handle
};

// A day: more than any call is given, and little enough that nothing overflows.
constexpr int64_t kMaxSecondsLeft = 24 * 60 * 60;

struct DropFile {
  DropFileKind kind = DropFileKind::kDoor32Sys;
  DropLine line = DropLine::kLocal;
  int handle = -1;            // for kSerial and kTelnet: the descriptor number
  int64_t secondsLeft = 0;    // 0..kMaxSecondsLeft
  bool ansi = true;           // false: the caller's terminal shows plain text only
  int columns = 0, rows = 0;  // the caller's screen, 1..255, where the file gives it; else 0
  // The caller's line speed in bits a second, where the file gives it (DOOR32.SYS line 3,
  // DOOR.SYS line 2, DORINFOn.DEF line 5); 0 for a local logon, a missing or unreadable one.
  uint32_t bps = 0;
};

// The kind of drop file a file name (without its folder) is, whatever its letter case.
std::optional<DropFileKind> DropFileKindOf(std::string_view fileName);

// A board may start a door with the drop file's path alone (DOOR.EXE C:\NODE1\DOOR32.SYS): the
// first of the plain arguments whose file name names a drop file, or an empty string.
std::string DropFileAmong(const std::vector<std::string>& arguments);

// The drop file of that kind held in text. On a fault: nullopt, with problem set to what is
// wrong, starting with the line ("line 9 (minutes left): 'abc' is not a number").
std::optional<DropFile> ParseDropFile(DropFileKind kind, std::string_view text,
                                      std::string& problem);

// Reads the drop file at path, or, when path is a folder, the first of DOOR32.SYS, DOOR.SYS,
// DORINFO1.DEF and CHAIN.TXT found in it in any letter case. On a fault: nullopt, with
// problem naming the file and what is wrong with it, for cli::ReportProblem.
std::optional<DropFile> ReadDropFile(const std::string& path, cli::ArgumentProblem& problem);

}  // namespace door
