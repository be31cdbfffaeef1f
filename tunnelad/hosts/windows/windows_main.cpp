// tunnelad.exe: the tunnel ad on Windows, as a door on a board's caller's line (--dropfile, or
// a drop file's path alone) or in the console it is started in (--terminal). The program has
// no window yet: without a drop file it runs in the console as --terminal does, and the
// window's options are refused with one line that says so.
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "tunnelad/hosts/terminal/terminal_main.h"

namespace {

constexpr const char* kUsage =
    "usage: tunnelad [--board FILE] [--terminal|--dropfile PATH] [--render KIND] [--minutes N]\n"
    "                [--bps N]\n"
    "The tunnel ad in this console, or as a BBS door; Esc ends it.\n"
    "\n"
    "  --board FILE   the board file whose [tunnelad] texts to show instead of the built-in\n"
    "                 board's; a fault in it ends the program before anything is shown, with\n"
    "                 its line FILE:LINE:COLUMN: what is wrong, and status 2\n"
    "  --help, -h     this text\n"
    "  --version      the program's name and version\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace tunnelad;
  const std::string usage = std::string(kUsage) + kTerminalUsage;
  if (WantsTerminal(argc, argv)) return TerminalMain(argc, argv, usage.c_str());
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--fullscreen" || argument == "--window" ||
        argument.substr(0, 9) == "--window=")
      return cli::ReportProblem("tunnelad",
                                {std::string(argument),
                                 "the window is not built "
                                 "on Windows yet; --terminal runs the tunnel here"},
                                cli::kExitUsage);
  }
  // The console, as --terminal asks.
  std::vector<char*> arguments(argv, argv + argc);
  static char terminal[] = "--terminal";
  arguments.insert(arguments.begin() + 1, terminal);
  arguments.push_back(nullptr);
  return TerminalMain(argc + 1, arguments.data(), usage.c_str());
}
