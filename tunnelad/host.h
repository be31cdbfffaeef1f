// The host interface of the tunnel ad: the few things the in-memory display cannot do itself.
// A host (a window, the headless capture, a browser page) implements DisplayHost, hands it to
// StartTunnelAd (tunnelad.h) and then owns the frame loop, in one of two ways:
//
// - A host that can block calls RunPass again and again (or RunTunnelAd, which does that). After
//   each of the pass's three steps the core calls WaitRetrace, which presents the screen and
//   returns at the next retrace.
// - A host with a clock of its own (a browser page's animation frames) calls RunPassStep once
//   for every retrace its clock says has passed, and presents the screen itself. The core then
//   never calls WaitRetrace.
//
// Either way the host reads the screen it is to show through ScreenPixels and ScreenPalette; it
// never draws and holds no animation state. The calls arrive a few times a pass, never per pixel.
#pragma once

#include <cstdint>

#include "cli/exit_status.h"
#include "tunnelad/display.h"

namespace tunnelad {

// Time of day as the PC clock gives it.
struct TimeOfDay {
  uint8_t hours = 0;       // 0..23
  uint8_t minutes = 0;     // 0..59
  uint8_t seconds = 0;     // 0..59
  uint8_t hundredths = 0;  // 0..99
};

class DisplayHost {
 public:
  // Makes the 320 x 200 x 256 screen current. False when the machine has none.
  virtual bool EnterMode() = 0;
  // Shows the report on whatever text screen there is, then waits for a key where a person can
  // press one. The program ends with cli::kExitNoDisplay afterwards.
  virtual void ReportFailure(const char* report) = 0;
  // Presents the current screen and returns at the next vertical retrace of the display. Called
  // only by RunPass; a host that drives RunPassStep from its own clock may leave it empty.
  virtual void WaitRetrace() = 0;
  // Takes one key from the keyboard buffer, or an empty KeyString; never waits.
  virtual KeyString PollKey() = 0;
  virtual TimeOfDay ReadClock() = 0;
  // Puts the display mode in force at start back and releases the keyboard.
  virtual void EndProgram() = 0;

 protected:
  ~DisplayHost() = default;
};

// The screen as it stands: kScreenPixels palette indices row by row, and 256 entries of red,
// green and blue as 6-bit values.
const uint8_t* ScreenPixels();
const uint8_t* ScreenPalette();

// The in-memory display draws text with kFont8x8 (font.h) unless a host hands it another 8 x 8
// font here, as 256 glyphs of 8 rows, bit 7 leftmost: a capture that is to match a machine
// whose adapter has a font of its own. The glyphs must outlive the run; a start-up keeps them.
void UseTextFont(const uint8_t (*glyphs)[8]);

}  // namespace tunnelad
