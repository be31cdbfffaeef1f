#include "programs/board/picture_lengths.h"

#include <memory>

#include "bannerad/marquee.h"
#include "tunnelad/hosts/headless/headless_host.h"
#include "tunnelad/tunnelad.h"

namespace board {

uint32_t MarqueeRoundFrames(const bannerad::BannerBoard& board) {
  bannerad::MarqueeState state;
  bannerad::StartMarquee(state, board);
  return state.ringLength;
}

uint32_t BannerLoopFrames(const bannerad::BannerBoard& board) {
  const uint32_t round = MarqueeRoundFrames(board);
  return (kLeastBannerFrames + round - 1) / round * round;
}

uint32_t TunnelLoopPasses(const tunnelad::TunnelBoard& board) {
  // The ad runs here as the capture tool runs it, with no screen to show: its letter cycle,
  // timed by the virtual clock, says when each message's hold begins.
  const auto ad = std::make_unique<tunnelad::TunnelAd>();
  tunnelad::HeadlessHost host;
  if (!tunnelad::StartTunnelAd(*ad, host, board)) return kMaxTunnelPasses;
  float hold = ad->letters.cycle.holdUntil;
  int holds = 0;
  uint32_t passes = 0;
  host.RunScripted(*ad, kMaxTunnelPasses, {}, [&](uint32_t pass) {
    passes = pass;
    if (ad->letters.cycle.holdUntil == hold) return true;
    hold = ad->letters.cycle.holdUntil;
    // The first message's hold starts before the first pass; the one counted last is its next.
    return ++holds < board.messageCount;
  });
  return passes;
}

}  // namespace board
