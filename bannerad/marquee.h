// The marquee: a call to action with the board's name and number that runs right to left
// through the 27-column window on row 18, one character a step every 200 ms, for ever.
// It writes through TextConsole only; the console's break check is its only way out.
#pragma once

#include <cstdint>

#include "bannerad/board.h"

namespace bannerad {

constexpr uint16_t kMarqueeStepMs = 200;

// One character of the circular text and its colour.
struct RingCell {
  char character = ' ';
  uint8_t colour = 0;
};

// "Call ", the name, " right now at ", the number, " ... ": 51 characters with the built-in
// board, and as many more or fewer as the board's name and number are longer or shorter.
constexpr uint8_t kMaxRingLength =
    kMaxCallTextLength + kMaxBoardNameLength + kMaxAtTextLength + kMaxDialInNumberLength + 5;

struct MarqueeState {
  RingCell ring[kMaxRingLength];  // the MarqueeRing, position 0 first
  uint8_t ringLength = 0;
  uint8_t frame = 0;  // k, the ring position shown in the window's first column
};

// Builds the ring from the board's name and number and starts at frame 0. The board must
// pass CheckBannerBoard.
void StartMarquee(MarqueeState& state, const BannerBoard& board);

// One pass of the loop: the frame's runs into the window, the 200 ms delay, the next k.
void RunMarqueeFrame(MarqueeState& state);

}  // namespace bannerad
