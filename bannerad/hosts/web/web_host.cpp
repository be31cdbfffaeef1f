// The banner ad in a web page: the page's script calls the functions exported here. It owns
// the clock (performance.now, read at every requestAnimationFrame), the Ctrl-C key and the
// "Ctrl-Break" button, and the canvas; this file keeps the ad on the headless host, runs its
// frames when their delays are over, and draws the cells with the VGA's font for the canvas.
//
// Two ways to run, as the page's address asks:
// - live: bannerad_start, then bannerad_on_clock at every browser frame (the headless host's
//   clock-driven drive), bannerad_press_break for Ctrl-Break, bannerad_present to draw;
// - fixed frames: bannerad_run_fixed runs start-up and N frames with a break pressed in delay K,
//   exactly as bannerad-capture does, so the page shows the cells the capture tool writes.
//
// Both show the built-in board, or the board file the page hands over first with
// bannerad_board, read as bannerad --board reads one; and row 15 shows the page's new-user
// password (bannerad_password), the mask without one.
#include <emscripten/emscripten.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "bannerad/bannerad.h"
#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/console.h"
#include "bannerad/host.h"
#include "bannerad/hosts/compiled_board.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "bannerad/infoscreen.h"
#include "bannerad/render/text_render.h"
#include "boardfile/unicode_names_fetched.h"
#include "cli/arguments.h"
#include "hostkit/row_bands.h"
#include "vga/vga.h"

namespace bannerad {

namespace {

constexpr uint32_t kMaxFrames = 1000000;  // as bannerad-capture takes them
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kWidthPx = TextPixelsWide(kColumns);
constexpr int kHeightPx = TextPixelsHigh(kRows);
// Cells then cursor column and row, as bannerad-capture --cells writes them.
constexpr int kCellsFileBytes = kColumns * kRows * 2 + 2;

std::unique_ptr<const LoadedBannerBoard> gLoadedBoard;
const BannerBoard* gBoard = &CompiledBoard();
std::string gPassword;  // empty: none, the mask
const char* Password() { return gPassword.empty() ? nullptr : gPassword.c_str(); }
BannerAd gAd;
HeadlessHost gHost;
std::string gProblem;
uint8_t gColours[kWidthPx * kHeightPx];
uint8_t gRgba[kWidthPx * kHeightPx * 4];
// The colours the canvas shows, so that a present converts and names only the pixel rows that
// changed: a blink turn on a screen without blinking cells, say, changes none.
bool gShown = false;
uint8_t gShownColours[kWidthPx * kHeightPx];
hostkit::RowBands<kHeightPx> gBands;
uint8_t gCellsFile[kCellsFileBytes];

}  // namespace

// The page's calls, with their names as C has them.
extern "C" {

// Takes the board of a board file: length bytes at text, the file's own bytes, named path in
// complaints. Not 0 when the file has a fault (boardfile::BoardAnswer): bannerad_problem is then
// its one line, FILE:LINE:COLUMN: what is wrong, and the ad keeps the board it had.
EMSCRIPTEN_KEEPALIVE uint32_t bannerad_board(const char* path, const char* text, uint32_t length) {
  std::unique_ptr<const LoadedBannerBoard> loaded =
      boardfile::LoadBoardText<LoadedBannerBoard>(std::string_view(text, length), path, gProblem);
  if (!loaded) return boardfile::BoardAnswer(false);
  gLoadedBoard = std::move(loaded);
  gBoard = &gLoadedBoard->Board();
  return boardfile::BoardAnswer(true);
}

// Takes the table of character names, length bytes at text, for the faults to quote.
EMSCRIPTEN_KEEPALIVE void bannerad_names(const char* text, uint32_t length) {
  boardfile::GiveNamesTable(std::string(text, length));
}

// The new-user password that row 15 shows: 7 capital letters A-Z. False for any other text,
// which leaves the mask; the text itself is never repeated.
EMSCRIPTEN_KEEPALIVE bool bannerad_password(const char* password) {
  if (!IsShowablePassword(password)) return false;
  gPassword = password;
  return true;
}

// Starts the live ad on an 80 x 25 screen.
EMSCRIPTEN_KEEPALIVE void bannerad_start() {
  gShown = false;
  StartBannerAd(gAd, gHost, Password(), *gBoard);
}

// The clock-driven drive at clockMs since the start; false once Ctrl-Break has ended the ad.
EMSCRIPTEN_KEEPALIVE bool bannerad_on_clock(double clockMs) {
  return gHost.OnClock(gAd, static_cast<uint64_t>(clockMs));
}

EMSCRIPTEN_KEEPALIVE void bannerad_press_break() { gHost.PressBreak(); }

// Start-up and the given frames with Ctrl-Break pressed during delay breakAfter (empty: never),
// read and run as bannerad-capture reads and runs its --frames and --break-after; returns the
// exit status, or -1 with bannerad_problem telling what was wrong with the arguments.
EMSCRIPTEN_KEEPALIVE int bannerad_run_fixed(const char* framesText, const char* breakText) {
  const std::optional<uint32_t> frames = cli::ParseWholeNumber(framesText, 0, kMaxFrames);
  if (!frames) {
    gProblem = "frames: " + cli::NotAWholeNumber(framesText, 0, kMaxFrames);
    return -1;
  }
  std::optional<uint32_t> breakAfter = 0;
  // Null where the page was given none; given empty, it is refused as the tool refuses it.
  if (breakText != nullptr) breakAfter = cli::ParseWholeNumber(breakText, 1, kMaxFrames + 1);
  if (!breakAfter) {
    gProblem = "break-after: " + cli::NotAWholeNumber(breakText, 1, kMaxFrames + 1);
    return -1;
  }
  gHost = HeadlessHost(StartScreen{}, *breakAfter);
  gShown = false;
  StartBannerAd(gAd, gHost, Password(), *gBoard);
  gHost.RunFrames(gAd, *frames);
  return ExitStatus();
}

EMSCRIPTEN_KEEPALIVE const char* bannerad_problem() { return gProblem.c_str(); }

// Frames run so far: each one was followed by its delay.
EMSCRIPTEN_KEEPALIVE uint32_t bannerad_frames() { return gHost.Delays(); }
EMSCRIPTEN_KEEPALIVE bool bannerad_ended() { return ProgramEnded(); }
EMSCRIPTEN_KEEPALIVE int bannerad_cells_size() { return kCellsFileBytes; }

// The screen in the layout of bannerad-capture --cells.
EMSCRIPTEN_KEEPALIVE const uint8_t* bannerad_cells() {
  const uint8_t* cells = ScreenCells();
  for (int i = 0; i < kColumns * kRows * 2; ++i) gCellsFile[i] = cells[i];
  gCellsFile[kCellsFileBytes - 2] = CursorColumn();
  gCellsFile[kCellsFileBytes - 1] = CursorRow();
  return gCellsFile;
}

// The screen as 720 x 400 RGBA pixels, the canvas's ImageData layout, in the given phase of
// the blink: only the pixel rows that changed since the last present are converted, and
// bannerad_present_bands names them.
EMSCRIPTEN_KEEPALIVE const uint8_t* bannerad_present(bool blinkShown) {
  RenderTextScreen(ScreenCells(), kColumns, kRows, blinkShown, gColours);
  gBands.Clear();
  for (int y = 0; y < kHeightPx; ++y) {
    const int row = y * kWidthPx;
    if (gShown && std::memcmp(gColours + row, gShownColours + row, kWidthPx) == 0) continue;
    for (int p = row; p < row + kWidthPx; ++p) {
      const uint8_t* rgb = vga::kTextColours[gColours[p]];
      for (int c = 0; c < 3; ++c) gRgba[p * 4 + c] = rgb[c];
      gRgba[p * 4 + 3] = 0xFF;
    }
    gBands.Add(y);
  }
  std::memcpy(gShownColours, gColours, sizeof gShownColours);
  gShown = true;
  return gRgba;
}

// The pixel rows the last bannerad_present changed: their number of bands, then each band's
// top row and the row after it; no bands when nothing changed.
EMSCRIPTEN_KEEPALIVE const uint32_t* bannerad_present_bands() { return gBands.List(); }

}  // extern "C"

}  // namespace bannerad
