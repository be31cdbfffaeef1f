#include "tunnelad/hosts/terminal/terminal_main.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boardfile/carried_block.h"
#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "door/caller_line.h"
#include "door/door_signals.h"
#include "door/drop_file.h"
#include "door/line_plan.h"
#include "door/listener.h"
#include "door/standard_error.h"
#include "tunnelad/board_block.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/hosts/terminal/door_host.h"

namespace tunnelad {

namespace {

constexpr const char* kProgram = "tunnelad";

// The options that only the terminal and the door take.
constexpr std::string_view kTerminalOptions[] = {"--terminal", "--dropfile",    "--render", "--bps",
                                                 "--minutes",  "--max-callers", "--listen"};

// The board the program's own file carries (a Windows program the board tool filled), else
// that of --board FILE or the built-in one; null after its one line when the file or the block
// has a fault.
const TunnelBoard* ChosenBoard(const std::string& boardPath) {
  static TunnelBoard carried;
  static TunnelBlockMessages messages;
  uint16_t length = 0;
  bool damaged = false;
  const uint8_t* payload =
      boardPath.empty() ? boardfile::CarriedPayload(boardfile::kTunnelBlockKind, length, damaged)
                        : nullptr;
  if (payload == nullptr && !damaged) return TunnelBoardFor(boardPath).board;
  if (payload != nullptr && DecodeTunnelBoard(payload, length, carried, messages)) return &carried;
  door::SayOnStandardError(std::string(kProgram) +
                           ": the board block of this program is damaged\n");
  return nullptr;
}

}  // namespace

const char* const kTerminalUsage =
    "\n"
    "In a terminal, or as a BBS door (Esc ends it with 0; Ctrl-C, a 03h byte from a door's\n"
    "caller, with 255; the caller's time used up with 0; the end of the call with 1):\n"
    "  --terminal       in the terminal it is started in\n"
    "  --dropfile PATH  as a door: the board's drop file (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF\n"
    "                   or CHAIN.TXT, any letter case), or the folder that holds it: the\n"
    "                   caller's line (a DOOR32.SYS telnet socket or serial handle is used as\n"
    "                   given), time left and terminal; a file that cannot be used ends the\n"
    "                   program with one line PATH: what is wrong, and status 2. A drop\n"
    "                   file's path given alone is taken as --dropfile's\n"
    "  --render KIND    sixel, cells (UTF-8 characters in colour) or cp437 (code page 437\n"
    "                   blocks in 16 colours); by default cp437 on a line below 19,200 bps\n"
    "                   (the drop file's speed, or --bps), else the drop file's emulation\n"
    "                   and the terminal's answers to a query choose, else cp437\n"
    "  --minutes N      the caller's time left, 0 to 1440 minutes, instead of the drop file's\n"
    "  --bps N          sends at most N bits a second, 10 a byte, as a modem line would\n"
    "  --listen ADDRESS:PORT  takes telnet callers itself ([::1]:2323, 0.0.0.0:23): each\n"
    "                   call runs as the DOOR32.SYS socket door would, of unknown speed,\n"
    "                   --minutes its time; a line on standard error as each call ends;\n"
    "                   SIGTERM or SIGINT end the calls and the listener with 0 (not on\n"
    "                   Windows)\n"
    "  --max-callers N  calls at once with --listen, 1 to 1000 (default 16); one more is\n"
    "                   told that all lines are busy\n";

bool WantsTerminal(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    // The window's options with a value: that value is no drop file.
    if (argument == "--board" || argument == "--window") {
      ++i;
      continue;
    }
    for (const std::string_view option : kTerminalOptions)
      if (argument == option ||
          (argument.size() > option.size() && argument.substr(0, option.size()) == option &&
           argument[option.size()] == '='))
        return true;
    if (!argument.empty() && argument[0] != '-' &&
        !door::DropFileAmong({std::string(argument)}).empty())
      return true;
  }
  return false;
}

int TerminalMain(int argc, char** argv, const char* usage) {
  std::string boardPath;
  std::string dropPath;
  std::optional<uint32_t> minutes;
  bool terminal = false;
  DoorOptions options;
  cli::OptionParser parser;
  parser.AddFileName("--board", boardPath);
  parser.AddFlag("--terminal", terminal);
  parser.AddFileName("--dropfile", dropPath);
  parser.Add("--render", [&](const std::string& value) {
    if (value == "sixel") {
      options.render = term::RenderOption::kSixel;
    } else if (value == "cells") {
      options.render = term::RenderOption::kCells;
    } else if (value == "cp437") {
      options.render = term::RenderOption::kCp437;
    } else if (value == "auto") {
      options.render = term::RenderOption::kAuto;
    } else {
      return cli::Quoted(value) + " is not sixel, cells, cp437 or auto";
    }
    return std::string();
  });
  door::AddLineOptions(parser, minutes, options.bps);
  door::ListenOptions listen;
  door::AddListenOptions(parser, listen);
  std::vector<std::string> plain;
  parser.TakePlainArguments(plain);
  cli::ArgumentProblem problem;
  cli::OptionParser::Result result = parser.Parse(argc, argv, problem);
  if (result == cli::OptionParser::Result::kRun && listen.address &&
      (terminal || !dropPath.empty())) {
    problem = {"--listen", terminal ? "and --terminal cannot both be given"
                                    : "and --dropfile cannot both be given"};
    result = cli::OptionParser::Result::kBad;
  }
  if (result != cli::OptionParser::Result::kRun)
    return cli::FinishParse(result, kProgram, usage, problem);
  if (dropPath.empty()) dropPath = door::DropFileAmong(plain);
  door::IgnoreBrokenPipes();
  // Before the terminal is taken: a fault is the one line on a screen left as it was.
  const TunnelBoard* board = ChosenBoard(boardPath);
  if (board == nullptr) return cli::kExitBadBoard;
  if (listen.address) {
    return door::Listen(listen, kProgram, [&](int fd) {
      const door::LinePlan plan = door::PlanListenedCall(fd, minutes, door::CharsetOption::kAuto);
      static door::CallerLine line;
      if (const std::optional<int> status = door::OpenPlannedLine(line, plan, kProgram, "--listen"))
        return *status;
      return RunTunnelDoor(plan, line, options, *board);
    });
  }
  std::optional<door::DropFile> drop;
  if (!dropPath.empty()) {
    drop = door::ReadDropFile(dropPath, problem);
    if (!drop) return cli::ReportProblem(kProgram, problem, cli::kExitBadDropFile);
    options.ansi = drop->ansi;
    options.lineBps = drop->bps;
  }
  const door::LinePlan plan = door::PlanLine(drop, minutes, door::CharsetOption::kAuto,
                                             isatty(STDIN_FILENO) != 0, door::LocaleAsksUtf8());
  static door::CallerLine line;
  if (const std::optional<int> status = door::OpenPlannedLine(line, plan, kProgram, dropPath))
    return *status;
  return RunTunnelDoor(plan, line, options, *board);
}

}  // namespace tunnelad
