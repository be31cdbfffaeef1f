// The host interface of the tunnel ad: the few things the display cannot do itself, and the
// loop that drives the ad, which belongs to the host. A host (a window, the headless capture, a
// browser page, DOS) implements DisplayHost, starts the ad with StartTunnelAd (tunnelad.h) and
// then runs its steps. The core steps; the host presents and paces:
//
//   while (RunStep(ad)) { present the screen; wait for the next retrace }
//
// A pass is three steps, each ending where the VGA's retrace is awaited. A host that can block
// loops so (RunBlocking and RunBlockingPass, tunnelad.h); a host with a clock of
// its own (a browser page's animation frames) calls RunStep once for every retrace its
// clock says has passed, and presents once a frame of its own.
//
// Either way a hosted build's host reads the screen it is to show through ScreenPixels and
// ScreenPalette; it never draws and holds no animation state. DisplayHost itself is declared
// with the display (display.h), which calls it a few times a pass, never per pixel.
#pragma once

#include <cstdint>

#include "tunnelad/display.h"

namespace tunnelad {

// The screen as it stands: kScreenPixels palette indices row by row, and 256 entries of red,
// green and blue as 6-bit values.
const uint8_t* ScreenPixels();
const uint8_t* ScreenPalette();

// The in-memory pixel store draws text with kFont8x8 (font.h) unless a host hands it another 8 x 8
// font here, as 256 glyphs of 8 rows, bit 7 leftmost: a capture that is to match a machine
// whose adapter has a font of its own. The glyphs must outlive the run; a start-up keeps them.
void UseTextFont(const uint8_t (*glyphs)[8]);

}  // namespace tunnelad
