// The dot letters: up to 13 large letters across the middle of the screen, each made of the lit
// pixels of an 8 x 8 glyph drawn as single dots in index 156. They spin one step a frame; a
// stretch cycle holds them, stretches them far past the screen's height, swaps in the next
// message on a frame that draws no dot, and lets the new letters contract back to rest.
// Glyph shapes are read back from the invisible scratch row, where the message is printed.
#pragma once

#include <cstdint>

#include "tunnelad/board.h"

namespace tunnelad {

struct Scroller;

// Letters shown; later characters are never drawn, which the board check knows.
constexpr int16_t kDrawnSlots = kDrawnMessageLength;
constexpr int16_t kMaxPoints = 64;    // lit pixels of an 8 x 8 cell
constexpr int16_t kSpinPeriod = 100;  // spin indices, one step 1/16 radian

// One letter's dots: the glyph pixel each came from and where it was last placed.
struct LetterSlot {
  uint8_t glyphPixel[kMaxPoints];  // row * 8 + column within the glyph cell, in reading order
  int8_t rx[kMaxPoints];           // offset from the slot's centre: within +-16 at any stretch
  int16_t ry[kMaxPoints];          // reaches +-798 when fully stretched
  uint8_t count;                   // points in use
  uint8_t angle;                   // spin index
};

struct LetterCycle {
  uint8_t z = 0;  // stretch, 95..128
  int8_t dz = 0;  // +1 or -1
  bool zooming = false;
  bool switchPending = false;
  float holdUntil = 0;  // seconds on the letters' clock
  float s = 0;          // sin(z / 60)
  float c = 0;          // cos(z / 60)
  float lastClock = 0;  // the previous reading, to notice midnight
};

struct Letters {
  float cosT[kSpinPeriod] = {};
  float sinT[kSpinPeriod] = {};
  const Text* messages = nullptr;  // the board's; message n is messages[n - 1]
  uint8_t messageCount = 0;
  uint8_t messageIndex = 0;  // 1-based; 0 before the first load
  LetterSlot slots[kDrawnSlots] = {};
  LetterCycle cycle;
};

void BuildRotationTables(Letters& letters);
// Takes the board's messages; the board outlives the run.
void ReadMessageList(Letters& letters, const TunnelBoard& board);
// Prints the next message into the scratch row, samples its glyphs into the slots, and puts the
// scroller's current character back into the first cell.
void LoadNextMessage(Letters& letters, const Scroller& scroller);
void StartLetterCycle(Letters& letters);
void StepLetterCycle(Letters& letters);
void DrawLetters(Letters& letters);
void ApplyPendingSwitch(Letters& letters, const Scroller& scroller);

}  // namespace tunnelad
