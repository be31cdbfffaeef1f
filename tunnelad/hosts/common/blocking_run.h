// The loop of a host that blocks (the window, the headless host, DOS): the core steps, the host
// presents and paces. afterStep presents the screen and returns at the next retrace:
//
//   while (RunStep(ad)) afterStep();
//
// Templates, so that DOS builds them freestanding and inlines its retrace wait.
#pragma once

#include "cli/exit_status.h"
#include "tunnelad/board.h"
#include "tunnelad/host.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {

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
