// The host interface of the banner ad: the few things the console cannot do itself, and the
// loop that drives the ad, which belongs to the host. A host (a terminal, the headless capture,
// a DOS .COM, a browser page) implements ConsoleHost, checks its board (CheckBannerBoard),
// starts the ad with StartBannerAd (bannerad.h) and then runs its frames. To show the screen,
// it reads the cells through the functions at the end of this file; it never writes them and
// holds no drawing logic of the ad.
//
// What a host implements: open the screen and report it as found (OpenScreen); set a flag
// from the key or signal that stands for Ctrl-Break and hand it out in TakeBreakPress; drop
// typed keys in DropTypedKeys; show the final screen and put back whatever OpenScreen changed
// in CloseScreen. The console calls these at most once per write operation, never per cell.
//
// How a host drives the ad: RunStep runs one marquee frame and hands back the delay
// the frame asks for before the next one. After each frame the host brings its display up to
// date from ScreenCells and the cursor, then lets the delay pass, in either of two ways:
// - A blocking host (terminal, capture, DOS) loops
//     while (RunStep(ad, delayMs)) { Show(); Wait(delayMs); }
// - A host with a clock of its own (a browser page) shows the screen after a frame, notes
//   when its delay is over, and from its clock's callback runs the next frame once that time
//   has come; until then the callback does nothing.
// Either way a Ctrl-Break that comes during the wait is acted on by the next frame's first
// write: that run shows, "^C" follows, CloseScreen is called and RunStep returns
// false.
#pragma once

#include <cstdint>

namespace bannerad {

// The text screen in force when the program starts.
struct StartScreen {
  uint8_t width = 80;        // columns, 1..255; clamped to kMaxColumns (console.h)
  uint8_t height = 25;       // rows, 1..255; clamped to kMaxRows
  uint8_t attribute = 0x07;  // of the cell under the cursor; the console clears the blink bit
};

class ConsoleHost {
 public:
  // The program starts: the screen as found, and whatever the host takes over for the run.
  virtual StartScreen OpenScreen() = 0;
  // Whether Ctrl-Break was pressed since the last call; the call clears it.
  virtual bool TakeBreakPress() = 0;
  // Drops every key typed and not yet read.
  virtual void DropTypedKeys() = 0;
  // The program ends with this status: show the final screen and put back what OpenScreen
  // changed. A host may end the process here; if it returns, the console does nothing more.
  virtual void CloseScreen(int status) = 0;

 protected:
  ~ConsoleHost() = default;
};

// The console's screen, for hosts: W x H cells of two bytes (character code, attribute),
// row by row, and the cursor, 1-based.
const uint8_t* ScreenCells();
uint8_t ScreenWidth();
uint8_t ScreenHeight();
uint8_t CursorColumn();
uint8_t CursorRow();
uint8_t CurrentAttribute();
uint8_t StartAttribute();
// The status the program ended with; 0 while it runs.
int ExitStatus();

}  // namespace bannerad
