// bannerad: the banner ad in the terminal it is started in, or as a bulletin board's door: on
// standard input and output, on a telnet socket or a serial line the board hands over and
// names in its drop file (--dropfile). The options choose the line (line_plan.h, drop_file.h);
// the host (door_host.h) runs the ad on it. Arguments it does not know are ignored, as a
// door may be given some of the BBS's own.
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "bannerad/bannerad.h"
#include "bannerad/board_block.h"
#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/content.h"
#include "bannerad/host.h"
#include "bannerad/hosts/password_setting.h"
#include "bannerad/hosts/terminal/door_host.h"
#include "bannerad/hosts/terminal/password_file.h"
#include "bannerad/infoscreen.h"
#include "boardfile/board_file.h"
#include "boardfile/board_texts.h"
#include "boardfile/carried_block.h"
#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "door/caller_line.h"
#include "door/door_signals.h"
#include "door/drop_file.h"
#include "door/line_plan.h"
#include "door/listener.h"
#include "door/standard_error.h"

namespace bannerad {

namespace {

// The password from the environment, before the screen is taken. A bad value is reported
// in one line and then treated as unset: the ad still runs, with the mask. In a door,
// standard error may be the operator's log or even the caller's line; the line is plain
// text that names only the variable, and the first paint covers it on a caller's screen.
const char* PasswordFromEnvironment() {
  const char* value = std::getenv(kPasswordVariable);
  if (value == nullptr || IsShowablePassword(value)) return value;
  door::SayOnStandardError(std::string("bannerad: ") + kPasswordVariable + ": " + kPasswordRule +
                           "; row 15 shows the mask\n");
  return nullptr;
}

constexpr const char* kUsage =
    "usage: bannerad [--board FILE] [--dropfile PATH] [--minutes N] [--bps N]\n"
    "                [--utf8|--cp437] [--password-file FILE]\n"
    "       bannerad [--board FILE] --listen ADDRESS:PORT [--max-callers N] [--minutes N]\n"
    "                [--bps N] [--utf8|--cp437] [--password-file FILE]\n"
    "The Gloamwardhollow banner ad in this terminal, or as a BBS door. Ctrl-C (a 03h byte\n"
    "from a door's caller) ends it with exit status 255; the end of the caller's time with 0;\n"
    "the end of the call (end of input, hang-up, a closed socket) with 1. A drop file's path\n"
    "given alone is taken as --dropfile's; other plain arguments are ignored, as a BBS may add\n"
    "its own to a door's command line, but an unknown option is refused.\n"
    "\n"
    "  --board FILE     the board file whose [bannerad] texts to show instead of the built-in\n"
    "                   board's; a fault in it ends the program before anything is shown, with\n"
    "                   its line FILE:LINE:COLUMN: what is wrong, and status 2\n"
    "  --dropfile PATH  the board's drop file (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or\n"
    "                   CHAIN.TXT, any letter case), or the folder that holds it: the caller's\n"
    "                   line (a DOOR32.SYS telnet socket or serial handle is used as given),\n"
    "                   time left and terminal; a file that cannot be used ends the program\n"
    "                   with one line PATH: what is wrong, and status 2\n"
    "  --listen ADDRESS:PORT  takes telnet callers itself ([::1]:2323, 0.0.0.0:23): each\n"
    "                   call runs as the DOOR32.SYS socket door would, --minutes its time;\n"
    "                   a line on standard error as each call ends; SIGTERM or SIGINT end\n"
    "                   the calls and the listener with 0 (not on Windows)\n"
    "  --max-callers N  calls at once with --listen, 1 to 1000 (default 16); one more is\n"
    "                   told that all lines are busy\n"
    "  --minutes N      the caller's time left, 0 to 1440 minutes, instead of the drop file's\n"
    "  --bps N          sends at most N bits a second, 10 a byte, as a modem line would\n"
    "  --utf8           characters as UTF-8 (a door asks an ANSI caller's terminal, and\n"
    "                   sends code page 437 bytes where it does not answer UTF-8)\n"
    "  --cp437          characters as code page 437 bytes (a terminal's default follows\n"
    "                   the locale's name: UTF-8 where it says UTF-8)\n"
    "  --password-file FILE  the new-user password from FILE (board make writes it as\n"
    "                   bannerad.password when BANNERAD_PASSWORD is set): 7 capital letters,\n"
    "                   in a file only its owner can read; over BANNERAD_PASSWORD. One that\n"
    "                   others can read, or that holds anything else, ends the program with\n"
    "                   one line FILE: what is wrong, and status 2\n"
    "  --help, -h       this text\n"
    "  --version        the program's name and version\n"
    "\n"
    "Environment:\n";

// The usage, naming the board the program would show: the built-in one, or the board file's
// when it can be read (a fault in the file is told when the program runs, not here).
std::string Usage(const std::string& boardPath) {
  std::string usage = std::string(kUsage) + kPasswordHelp;
  if (boardPath.empty()) return usage;
  try {
    const LoadedBannerBoard loaded(boardfile::BoardFile::Read(boardPath));
    const BoardText& builtIn = kBuiltInBoard.name;
    const BoardText& name = loaded.Board().name;
    const size_t at = usage.find(std::string_view(builtIn.text, builtIn.length));
    if (at != std::string::npos)
      usage.replace(at, builtIn.length, boardfile::Cp437ToUtf8({name.text, name.length}));
  } catch (const boardfile::BoardFileError&) {
  }
  return usage;
}

// The board the program's own file carries (a Windows program the board tool filled) with its
// password, else that of --board FILE or the built-in one; a null board after its one line when
// the file or the block has a fault.
ChosenBannerBoard ChosenBoard(const std::string& boardPath, const char*& carriedPassword) {
  static BannerBoard carried;
  static char password[kBlockPasswordLength + 1];
  uint16_t length = 0;
  bool damaged = false;
  const uint8_t* payload =
      boardPath.empty() ? boardfile::CarriedPayload(boardfile::kBannerBlockKind, length, damaged)
                        : nullptr;
  if (payload == nullptr && !damaged) return BannerBoardFor(boardPath);
  if (payload != nullptr && DecodeBannerBoard(payload, length, carried, password)) {
    if (password[0] != '\0') carriedPassword = password;
    return {&carried, kAnsAuthor, kAnsGroup};
  }
  door::SayOnStandardError("bannerad: the board block of this program is damaged\n");
  return {nullptr, {}, {}};
}

// The ad on an opened line until it ends; returns the program's status.
// ask: whether the caller's terminal is asked what it shows (an ANSI caller whose characters
// no option chose).
int RunOnLine(const door::LinePlan& plan, door::CallerLine& line, uint32_t bps, bool ask,
              const char* password, const BannerBoard& board) {
  static DoorHost host(plan, line, bps, ask);
  static BannerAd ad;
  StartBannerAd(ad, host, password, board);
  uint16_t delayMs = 0;
  while (RunStep(ad, delayMs))
    if (!host.Present(delayMs)) return host.EndTimeUp();
  return ExitStatus();
}

// The program, its arguments as main has them.
int Main(int argc, char** argv) {
  std::string boardPath;
  std::string dropPath;
  std::optional<uint32_t> minutes;
  uint32_t bps = 0;
  bool utf8 = false;
  bool cp437 = false;
  cli::OptionParser parser;
  parser.AddFileName("--board", boardPath);
  parser.AddFileName("--dropfile", dropPath);
  std::string passwordPath;
  parser.AddFileName("--password-file", passwordPath);
  door::AddLineOptions(parser, minutes, bps);
  parser.AddFlag("--utf8", utf8);
  parser.AddFlag("--cp437", cp437);
  door::ListenOptions listen;
  door::AddListenOptions(parser, listen);
  std::vector<std::string> plain;
  parser.TakePlainArguments(plain);
  cli::ArgumentProblem problem;
  cli::OptionParser::Result result = parser.Parse(argc, argv, problem);
  if (result == cli::OptionParser::Result::kRun && utf8 && cp437) {
    problem = {"--cp437", "and --utf8 cannot both be given"};
    result = cli::OptionParser::Result::kBad;
  }
  if (result == cli::OptionParser::Result::kRun && listen.address && !dropPath.empty()) {
    problem = {"--listen", "and --dropfile cannot both be given"};
    result = cli::OptionParser::Result::kBad;
  }
  if (result != cli::OptionParser::Result::kRun)
    return cli::FinishParse(result, "bannerad", Usage(boardPath), problem);
  if (dropPath.empty()) dropPath = door::DropFileAmong(plain);
  // Before anything is written: a standard error whose reader is gone must not end the ad.
  door::IgnoreBrokenPipes();
  // Before the terminal is taken: a fault is the one line on a screen left as it was.
  const char* carriedPassword = nullptr;
  const ChosenBannerBoard board = ChosenBoard(boardPath, carriedPassword);
  if (board.board == nullptr) return cli::kExitBadBoard;
  std::string filePassword;
  if (!passwordPath.empty() && !ReadPasswordFile(passwordPath, filePassword, problem.message))
    return cli::ReportProblem("bannerad", {passwordPath, problem.message});
  const door::CharsetOption charset =
      utf8 ? door::CharsetOption::kUtf8
           : (cp437 ? door::CharsetOption::kCp437 : door::CharsetOption::kAuto);
  if (listen.address) {
    // Said once, before any call.
    const char* password = passwordPath.empty() ? PasswordFromEnvironment() : filePassword.c_str();
    if (password == nullptr) password = carriedPassword;
    return door::Listen(listen, "bannerad", [&](int fd) {
      const door::LinePlan plan = door::PlanListenedCall(fd, minutes, charset);
      static door::CallerLine line;
      if (const std::optional<int> status =
              door::OpenPlannedLine(line, plan, "bannerad", "--listen"))
        return *status;
      // A telnet caller, as a DOOR32.SYS socket door's: asked as an ANSI caller is.
      return RunOnLine(plan, line, bps, charset == door::CharsetOption::kAuto, password,
                       *board.board);
    });
  }
  std::optional<door::DropFile> drop;
  if (!dropPath.empty()) {
    drop = door::ReadDropFile(dropPath, problem);
    if (!drop) return cli::ReportProblem("bannerad", problem, cli::kExitBadDropFile);
  }
  const door::LinePlan plan =
      door::PlanLine(drop, minutes, charset, isatty(STDIN_FILENO) != 0, door::LocaleAsksUtf8());
  static door::CallerLine line;
  if (const std::optional<int> status = door::OpenPlannedLine(line, plan, "bannerad", dropPath))
    return *status;
  const char* password = passwordPath.empty() ? PasswordFromEnvironment() : filePassword.c_str();
  if (password == nullptr) password = carriedPassword;
  return RunOnLine(plan, line, bps, drop && charset == door::CharsetOption::kAuto, password,
                   *board.board);
}

}  // namespace

}  // namespace bannerad

int main(int argc, char** argv) { return bannerad::Main(argc, argv); }
