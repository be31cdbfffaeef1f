// The tunnel ad's program: start-up in its fixed order, then the frame loop, one pass per frame,
// with the key table. Every host runs the ad through these calls, so the window, the capture
// tool, a browser page, DOS and the tests all run the same start-up and the same passes.
//
// A pass is three steps, each ending where the display's retrace is awaited; the host presents
// and waits between them (host.h). A host that can block (the window, the framebuffer, the
// headless host, DOS) runs the whole program with RunBlocking:
//
//   while (RunStep(ad)) afterStep();   // afterStep presents, and returns at the next retrace
//
// The loops are templates, so that DOS builds them freestanding and inlines its retrace wait.
#pragma once

#include <cstdint>

#include "cli/exit_status.h"
#include "tunnelad/board.h"
#include "tunnelad/content.h"
#include "tunnelad/letters.h"
#include "tunnelad/scroller.h"
#include "tunnelad/tunnel.h"

namespace tunnelad {

class DisplayHost;

// The steps of a pass, in order; the program has ended once kEnded is next.
enum class PassStep : uint8_t {
  kTunnel,    // poll a key and apply it (Esc ends the program), then move the tunnel
  kLetters,   // the letters' stretch cycle, then redraw the letters
  kScroller,  // load the next message if one is due, then move the credit line
  kEnded,
};

// Everything the ad keeps for its whole run. Hosts keep one in static storage.
struct TunnelAd {
  TunnelControl control;
  Tunnel tunnel;
  Letters letters;
  Scroller scroller;
  PassStep nextStep = PassStep::kTunnel;
};

// The start-up sequence, from a fresh machine to just before the first pass, showing the given
// board's texts. The board has passed the host's CheckTunnelBoard (a debug build stops on one
// that has not) and outlives the run: the ad keeps pointers into it. False when the graphics
// mode could not be entered; the failure has been reported.
bool StartTunnelAd(TunnelAd& ad, DisplayHost& host, const TunnelBoard& board = kBuiltInBoard);

// The next step of the frame loop; never waits. False once Esc has ended the program: the step
// that polled it ran EndProgram and did nothing else, and every later call does nothing.
bool RunStep(TunnelAd& ad);

// The key table: applies one polled key to the tunnel's controls. True for Esc.
bool ApplyKey(TunnelControl& control, const KeyString& key);

// The rest of the pass under way, each step followed by afterStep; from a pass's start that is
// one whole pass. False once Esc has ended the program.
template <class AfterStep>
bool RunBlockingPass(TunnelAd& ad, AfterStep afterStep) {
  do {
    if (!RunStep(ad)) return false;
    afterStep();
  } while (ad.nextStep != PassStep::kTunnel);
  return true;
}

// Start-up and passes until Esc: the whole program, on a board the host has checked. Returns
// the exit status.
template <class AfterStep>
int RunBlocking(TunnelAd& ad, DisplayHost& host, const TunnelBoard& board, AfterStep afterStep) {
  if (!StartTunnelAd(ad, host, board)) return cli::kExitNoDisplay;
  while (RunStep(ad)) afterStep();
  return cli::kExitOk;
}

}  // namespace tunnelad
