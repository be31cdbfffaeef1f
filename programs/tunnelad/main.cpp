// tunnelad: the tunnel ad in a desktop window, through SDL2.
//
// The window shows the 320 x 200 screen at 4:3 (960 x 720 to start with, or --window cli::WxH, or
// desktop fullscreen with --fullscreen), its palette applied at every present. For a screen
// left running unattended, the mouse pointer is hidden over the window and the desktop's
// screen saver is held off while the program runs. PresentAtRetrace stands in for the VGA's
// vertical retrace after each of the ad's steps: it sleeps to the next refresh of a 70.086 Hz
// grid (hostkit/refresh_pacing.h) and presents the screen then. Key events fill a
// PC-style keyboard buffer (window_keys.h). Closing the window acts like Esc. When no window
// can be opened, the failure report goes to standard error instead.
//
// Set TUNNELAD_WINDOW_STATS=1 to have the retrace and present counts printed at the end.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/hosts/sdl2_x11/window_host.h"
#include "tunnelad/hosts/terminal/terminal_main.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {
namespace {

// All three live for the whole run, as the program's state does on the PC.
WindowStart start;
TunnelAd ad;
WindowHost host(start);

}  // namespace
}  // namespace tunnelad

// SDL's session-bus connection (screen saver and input method) lives in libdbus until the
// process ends, which the leak checker of a sanitizer build would otherwise report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

constexpr const char* kProgram = "tunnelad";
constexpr const char* kUsage =
    "usage: tunnelad [--board FILE] [--fullscreen] [--kiosk] [--window WxH]\n"
    "       tunnelad [--board FILE] --terminal|--dropfile PATH [--render KIND] [--minutes N]\n"
    "                [--bps N]\n"
    "       tunnelad [--board FILE] --listen ADDRESS:PORT [--max-callers N] [--render KIND]\n"
    "                [--minutes N] [--bps N]\n"
    "The tunnel ad in a window; Esc ends it. The mouse pointer is hidden over the window\n"
    "and the screen saver held off while it runs.\n"
    "\n"
    "  --board FILE   the board file whose [tunnelad] texts to show instead of the built-in\n"
    "                 board's; a fault in it ends the program before the window opens, with\n"
    "                 its line FILE:LINE:COLUMN: what is wrong, and status 2\n"
    "  --fullscreen   start in desktop fullscreen (Alt+Enter or F11 switch to the window)\n"
    "  --kiosk        fullscreen that only its operator ends: Esc, closing, Alt+Enter and\n"
    "                 F11 do nothing; SIGTERM, SIGINT or SIGHUP end it (status 0), and so\n"
    "                 does the board file's tunnelad.kiosk_key when it names one\n"
    "  --window WxH   the window's size, W and H from 64 to 16384 (default 960x720); with\n"
    "                 --fullscreen, the size Alt+Enter or F11 return to\n"
    "  --help, -h     this text\n"
    "  --version      the program's name and version\n";

// The window's options and the terminal's.
std::string Usage() { return std::string(kUsage) + tunnelad::kTerminalUsage; }

int main(int argc, char** argv) {
  using namespace tunnelad;
  if (WantsTerminal(argc, argv)) return TerminalMain(argc, argv, Usage().c_str());
  std::string boardPath;
  cli::OptionParser parser;
  parser.AddFileName("--board", boardPath);
  parser.AddFlag("--kiosk", start.kiosk);
  hostkit::AddWindowOptions(parser, start);
  cli::ArgumentProblem problem;
  const cli::OptionParser::Result result = parser.Parse(argc, argv, problem);
  if (result != cli::OptionParser::Result::kRun)
    return cli::FinishParse(result, kProgram, Usage(), problem);
  const ChosenTunnelBoard chosen = TunnelBoardFor(boardPath);
  const TunnelBoard* board = chosen.board;
  if (board == nullptr) return cli::kExitBadBoard;
  if (chosen.kioskKey != 0) start.kioskKey = CharKey(static_cast<uint8_t>(chosen.kioskKey));
  int status = RunBlocking(ad, host, *board, [] { host.PresentAtRetrace(); });
  const char* stats = std::getenv("TUNNELAD_WINDOW_STATS");
  if (stats && *stats && std::strcmp(stats, "0") != 0) host.PrintStats();
  SDL_Quit();
  return status;
}
