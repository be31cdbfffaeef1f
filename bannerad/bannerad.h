// The banner ad's program: the console's start-up, the information screen, then one marquee
// frame at a time for as long as the host runs them. Every host runs the ad through these
// calls (host.h tells how), so the terminal, the capture tool and the tests all run the same
// start-up and the same frames.
#pragma once

#include <cstdint>

#include "bannerad/board.h"
#include "bannerad/content.h"
#include "bannerad/marquee.h"

namespace bannerad {

class ConsoleHost;

// All of the ad's state between frames. Keep it in static storage: on DOS it shares 64 KiB
// with the code and the stack.
struct BannerAd {
  MarqueeState marquee;
};

// From a fresh machine to just before the first marquee frame. newUserPassword is the
// operator's setting for row 15, which the host reads at start-up: 7 capital letters, or
// null for the mask (an invalid text shows the mask too). board holds the texts both screens
// show; it must pass CheckBannerBoard (board_check.h), which the host runs before the start
// and reports in the board tool's words (a hosted build with assertions stops on one that
// fails). Both are read only during the call.
void StartBannerAd(BannerAd& ad, ConsoleHost& host, const char* newUserPassword,
                   const BannerBoard& board = kBuiltInBoard);

// One marquee frame. Sets delayMs to the wait the frame asks for before the next one, which
// the host lets pass after showing the screen. False once Ctrl-Break has ended the program
// (the host's CloseScreen has run; delayMs is 0); the rest of that frame then did nothing.
bool RunStep(BannerAd& ad, uint16_t& delayMs);

}  // namespace bannerad
