// A frame is the 27 ring positions from k on, written as runs of one colour from column 25;
// the whole window is rewritten every step, and sending only what changed is up to the host.
#include "bannerad/marquee.h"

#include "bannerad/console.h"
#include "bannerad/infoscreen.h"

namespace bannerad {

namespace {

void Put(MarqueeState& state, const char* text, uint8_t length, uint8_t colour) {
  for (uint8_t i = 0; i < length; ++i) state.ring[state.ringLength++] = RingCell{text[i], colour};
}

void Put(MarqueeState& state, const char* text, uint8_t colour) {
  uint8_t length = 0;
  while (text[length] != '\0') ++length;
  Put(state, text, length, colour);
}

}  // namespace

void StartMarquee(MarqueeState& state, const BannerBoard& board) {
  state.ringLength = 0;
  state.frame = 0;
  Put(state, board.callText.text, board.callText.length, kDarkGrey);
  Put(state, board.name.text, board.name.length, kDarkGrey);
  Put(state, board.atText.text, board.atText.length, kDarkGrey);
  // The digits light blue (an O for zero among them), the joins and a '+' white.
  char number[kMaxDialInNumberLength];
  const uint8_t numberLength = MarqueeNumber(board, number);
  for (uint8_t i = 0; i < numberLength; ++i) {
    const char c = number[i];
    state.ring[state.ringLength++] =
        RingCell{c, c == kNumberGroupJoin || c == kNumberPlus ? kWhite : kLightBlue};
  }
  Put(state, " ", kLightBlue);
  Put(state, "... ", kDarkGrey);
}

void RunMarqueeFrame(MarqueeState& state) {
  MoveCursor(kWindowFirstColumn, kWindowRow);
  const auto cell = [&state](uint8_t j) -> const RingCell& {
    return state.ring[(state.frame + j) % state.ringLength];
  };
  char run[kWindowColumns];
  uint8_t j = 0;
  while (j < kWindowColumns) {
    const uint8_t colour = cell(j).colour;
    uint8_t length = 0;
    while (j < kWindowColumns && cell(j).colour == colour) run[length++] = cell(j++).character;
    SetForeground(colour);
    if (length == 1) {
      WriteChar(run[0]);
    } else {
      WriteText(run, length);
    }
  }
  DelayMs(kMarqueeStepMs);
  state.frame = static_cast<uint8_t>((state.frame + 1) % state.ringLength);
}

}  // namespace bannerad
