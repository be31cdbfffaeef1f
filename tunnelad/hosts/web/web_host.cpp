// The tunnel ad in a web page: the page's script calls the functions exported here. It owns
// the clock (a grid of retraces on performance.now, run from requestAnimationFrame), the
// keyboard and the canvas; this file keeps the ad, runs its steps when told, and hands back the
// screen as RGBA for the canvas.
//
// Two ways to run, as the page's address asks:
// - live: tunnelad_start_live, then tunnelad_steps for the retraces that are due (on a display
//   slower than the retrace, only whole passes, with tunnelad_step_of_pass), the page's keys
//   through tunnelad_key, and tunnelad_present after a browser frame's steps;
// - a fixed frame: tunnelad_run_fixed runs start-up and N passes on the headless host's virtual
//   clock with a key list, exactly as tunnelad-capture does, so the page shows the frame the
//   capture tool writes.
//
// Both show the built-in board, or the board file the page hands over first with
// tunnelad_board, read as tunnelad --board reads one.
#include <emscripten/emscripten.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boardfile/unicode_names_fetched.h"
#include "cli/arguments.h"
#include "hostkit/key_buffer.h"
#include "hostkit/key_script.h"
#include "hostkit/row_bands.h"
#include "hostkit/time_of_day.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/host.h"
#include "tunnelad/hosts/compiled_board.h"
#include "tunnelad/hosts/headless/headless_host.h"
#include "tunnelad/tunnelad.h"
#include "vga/vga.h"

namespace tunnelad {
namespace {

constexpr uint32_t kMaxPasses = 1000000;  // as tunnelad-capture takes them
// The steps of a pass, each a retrace: the tunnel, the letters, the scroller.
constexpr uint32_t kStepsPerPass = static_cast<uint32_t>(PassStep::kEnded);

// The live host: the page's clock gives the time of day before each run of steps; keys come
// from the page's key events.
class WebHost final : public DisplayHost {
 public:
  bool OpenScreen() override { return true; }
  void ReportFailure(const char*) override {}
  KeyString TakeKey() override { return keys_.Pop(); }
  TimeOfDay TimeNow() override { return clock_; }
  void CloseScreen() override {}

  void SetClock(uint32_t hundredths) { clock_ = TimeFromHundredths(hundredths); }
  KeyBuffer& Keys() { return keys_; }

 private:
  TimeOfDay clock_;
  KeyBuffer keys_;
};

std::unique_ptr<const LoadedTunnelBoard> gLoadedBoard;
const TunnelBoard* gBoard = &CompiledBoard();
TunnelAd gAd;
WebHost gLiveHost;
HeadlessHost gFixedHost;
uint32_t gPasses = 0;
std::string gProblem;
uint8_t gRgba[kScreenPixels * 4];

// What the canvas shows, so that a present converts and names only the rows that changed.
bool gShown = false;
uint8_t gShownPixels[kScreenPixels];
uint8_t gShownPalette[kPaletteEntries * 3];
// The bands of rows the last present changed.
hostkit::RowBands<kScreenHeight> gBands;

}  // namespace
}  // namespace tunnelad

using namespace tunnelad;

extern "C" {

// Takes the board of a board file: length bytes at text, the file's own bytes, named path in
// complaints. Not 0 when the file has a fault (boardfile::BoardAnswer): tunnelad_problem is then
// its one line, FILE:LINE:COLUMN: what is wrong, and the ad keeps the board it had.
EMSCRIPTEN_KEEPALIVE uint32_t tunnelad_board(const char* path, const char* text, uint32_t length) {
  std::unique_ptr<const LoadedTunnelBoard> loaded =
      boardfile::LoadBoardText<LoadedTunnelBoard>(std::string_view(text, length), path, gProblem);
  if (!loaded) return boardfile::BoardAnswer(false);
  gLoadedBoard = std::move(loaded);
  gBoard = &gLoadedBoard->Board();
  return boardfile::BoardAnswer(true);
}

// Takes the table of character names, length bytes at text, for the faults to quote.
EMSCRIPTEN_KEEPALIVE void tunnelad_names(const char* text, uint32_t length) {
  boardfile::GiveNamesTable(std::string(text, length));
}

// Starts the live ad with the time of day in hundredths since midnight.
EMSCRIPTEN_KEEPALIVE bool tunnelad_start_live(uint32_t hundredths) {
  gLiveHost.SetClock(hundredths);
  gShown = false;
  return StartTunnelAd(gAd, gLiveHost, *gBoard);
}

// Runs count steps of the frame loop with the clock at hundredths; false once Esc has ended
// the ad.
EMSCRIPTEN_KEEPALIVE bool tunnelad_steps(uint32_t count, uint32_t hundredths) {
  gLiveHost.SetClock(hundredths);
  for (uint32_t i = 0; i < count; ++i) {
    if (!RunStep(gAd)) return false;
    if (gAd.nextStep == PassStep::kTunnel) ++gPasses;
  }
  return gAd.nextStep != PassStep::kEnded;
}

// Types a key named as in tunnelad-capture's key list (Esc, Up, Down, Left, Right or one
// printable character); false for a name the list does not know or a full keyboard buffer.
EMSCRIPTEN_KEEPALIVE bool tunnelad_key(const char* name) {
  std::vector<ScriptedKey> keys;
  std::string message;
  if (!ParseKeyScript(std::string("1:") + name, 1, keys, message)) return false;
  return gLiveHost.Keys().Push(keys.front().key);
}

// Start-up and passText passes on the virtual clock from clock (HH:MM:SS.CC) with the key list
// keys (PASS:KEY,...; empty for none), as tunnelad-capture runs them. False with
// tunnelad_problem telling what was wrong with the arguments.
EMSCRIPTEN_KEEPALIVE bool tunnelad_run_fixed(const char* passText, const char* clock,
                                             const char* keyList) {
  const std::optional<uint32_t> parsed = cli::ParseWholeNumber(passText, 0, kMaxPasses);
  if (!parsed) {
    gProblem = "passes: " + cli::NotAWholeNumber(passText, 0, kMaxPasses);
    return false;
  }
  const uint32_t passes = *parsed;
  uint32_t start = kNoon;
  // Null where the page was given none; given empty, it is refused as the tool refuses it.
  if (clock != nullptr && !ParseTimeOfDay(clock, start)) {
    gProblem = "clock: " + cli::Quoted(clock) + " is not a time of day HH:MM:SS.CC";
    return false;
  }
  std::vector<ScriptedKey> keys;
  if (keyList != nullptr && !ParseKeyScript(keyList, passes, keys, gProblem)) {
    gProblem = "keys: " + gProblem;
    return false;
  }
  gFixedHost = HeadlessHost(start);
  gShown = false;
  if (!StartTunnelAd(gAd, gFixedHost, *gBoard)) return false;
  const ScriptedEnd end = gFixedHost.RunScripted(gAd, passes, keys, [](uint32_t) {
    ++gPasses;
    return true;
  });
  if (end.why == ScriptedEnd::Why::kFullBuffer) {
    gProblem =
        "keys: more keys at pass " + std::to_string(end.pass) + " than the keyboard buffer holds";
    return false;
  }
  return true;
}

// Where the live ad stands in its pass: the steps of the pass already run, 0 to 2 (0 between
// passes), so that the page can run the steps to the pass's end and show whole passes.
EMSCRIPTEN_KEEPALIVE uint32_t tunnelad_step_of_pass() {
  return static_cast<uint32_t>(gAd.nextStep) % kStepsPerPass;
}

EMSCRIPTEN_KEEPALIVE const char* tunnelad_problem() { return gProblem.c_str(); }
EMSCRIPTEN_KEEPALIVE uint32_t tunnelad_passes() { return gPasses; }
// What the keys have set, for the page's scripts: the direction (1 towards, 2 away) in the low
// byte, the speed above it.
EMSCRIPTEN_KEEPALIVE uint32_t tunnelad_control() {
  return static_cast<uint32_t>(gAd.control.direction) | uint32_t{gAd.control.speed} << 8;
}
EMSCRIPTEN_KEEPALIVE const uint8_t* tunnelad_pixels() { return ScreenPixels(); }
EMSCRIPTEN_KEEPALIVE const uint8_t* tunnelad_palette() { return ScreenPalette(); }

// The screen through its palette as 320 x 200 RGBA pixels, the canvas's ImageData layout:
// only the pixels that changed since the last present are converted, and
// tunnelad_present_bands names the rows that hold them.
EMSCRIPTEN_KEEPALIVE const uint8_t* tunnelad_present() {
  const uint8_t* pixels = ScreenPixels();
  const uint8_t* palette = ScreenPalette();
  const bool whole = !gShown || std::memcmp(palette, gShownPalette, sizeof gShownPalette) != 0;
  uint8_t colours[kPaletteEntries][4];
  for (int i = 0; i < kPaletteEntries; ++i) {
    for (int c = 0; c < 3; ++c) colours[i][c] = vga::Dac6To8(palette[i * 3 + c]);
    colours[i][3] = 0xFF;
  }
  gBands.Clear();
  for (int y = 0; y < kScreenHeight; ++y) {
    const int row = y * kScreenWidth;
    if (!whole && std::memcmp(pixels + row, gShownPixels + row, kScreenWidth) == 0) continue;
    for (int p = row; p < row + kScreenWidth; ++p) {
      if (!whole && pixels[p] == gShownPixels[p]) continue;
      std::memcpy(&gRgba[p * 4], colours[pixels[p]], 4);
    }
    gBands.Add(y);
  }
  std::memcpy(gShownPixels, pixels, sizeof gShownPixels);
  std::memcpy(gShownPalette, palette, sizeof gShownPalette);
  gShown = true;
  return gRgba;
}

// The rows the last tunnelad_present changed: their number of bands, then each band's top row
// and the row after it; no bands when nothing changed.
EMSCRIPTEN_KEEPALIVE const uint32_t* tunnelad_present_bands() { return gBands.List(); }

}  // extern "C"
