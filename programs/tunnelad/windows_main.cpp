// tunnelad.exe: the tunnel ad on Windows. It chooses as the Linux program does: a drop file
// (--dropfile, or a drop file's path alone) runs the door on a board's caller's line,
// --terminal the console it is started in, and anything else the desktop window
// (win32_gdi/), with --fullscreen and --window WxH. When no window can be opened (no
// interactive desktop, as for a service), it says "Illegal function call" on standard error
// and ends with status 1, as the Linux window does without a display.
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/hosts/terminal/terminal_main.h"
#include "tunnelad/hosts/win32_gdi/gdi_window_host.h"
#include "tunnelad/tunnelad.h"

namespace {

using namespace tunnelad;

// All three live for the whole run, as the program's state does on the PC.
WindowStart start;
TunnelAd ad;
GdiWindowHost host(start);

constexpr const char* kProgram = "tunnelad";
constexpr const char* kUsage =
    "usage: tunnelad [--board FILE] [--fullscreen] [--window WxH]\n"
    "       tunnelad [--board FILE] --terminal|--dropfile PATH [--render KIND] [--minutes N]\n"
    "                [--bps N]\n"
    "The tunnel ad in a window; Esc ends it. The mouse pointer is hidden over the window\n"
    "and the screen saver held off while it runs.\n"
    "\n"
    "  --board FILE   the board file whose [tunnelad] texts to show instead of the built-in\n"
    "                 board's; a fault in it ends the program before the window opens, with\n"
    "                 its line FILE:LINE:COLUMN: what is wrong, and status 2\n"
    "  --fullscreen   start fullscreen (Alt+Enter or F11 switch to the window)\n"
    "  --window WxH   the window's size, W and H from 64 to 16384 (default 960x720); with\n"
    "                 --fullscreen, the size Alt+Enter or F11 return to\n"
    "  --help, -h     this text\n"
    "  --version      the program's name and version\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string usage = std::string(kUsage) + kTerminalUsage;
  if (WantsTerminal(argc, argv)) return TerminalMain(argc, argv, usage.c_str());
  std::string boardPath;
  cli::OptionParser parser;
  parser.AddFileName("--board", boardPath);
  hostkit::AddWindowOptions(parser, start);
  cli::ArgumentProblem problem;
  const cli::OptionParser::Result result = parser.Parse(argc, argv, problem);
  if (result != cli::OptionParser::Result::kRun)
    return cli::FinishParse(result, kProgram, usage, problem);
  const TunnelBoard* board = TunnelBoardFor(boardPath).board;
  if (board == nullptr) return cli::kExitBadBoard;
  if (const char* passes = std::getenv("TUNNELAD_WINDOW_PASSES"))
    start.passLimit = std::strtoul(passes, nullptr, 10);
  return RunBlocking(ad, host, *board, [] { host.PresentAtRetrace(ad); });
}
