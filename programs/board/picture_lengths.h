// How long board make's moving pictures run, so that they loop: the text ad's GIF, recording
// and video hold whole rounds of the marquee, the frames until it shows its first again, and
// the tunnel's show each of the board's messages once, until the first is back in place.
//
// Their sizes follow one rule: each is the picture the VGA sent its monitor, 400 lines high,
// so the two sit side by side at one height: the tunnel's 320 x 200 doubled (640 x 400), the
// text screen's 80 x 25 cells of 9 x 16 pixels (720 x 400).
#pragma once

#include <cstdint>

#include "bannerad/board.h"
#include "tunnelad/board.h"

namespace board {

// The tunnel's pictures end at this many passes (about two minutes at the ad's 23.4 passes a
// second) however long the message list: a longer list's pictures show the messages that fit.
constexpr uint32_t kMaxTunnelPasses = 2800;
// The text ad's: rounds of the marquee until at least this many frames (one round is 18 to 114
// frames, 3.6 to 22.8 seconds), so a short round is not a flicker of a loop.
constexpr uint32_t kLeastBannerFrames = 40;

constexpr const char* kTunnelGifScale = "2x2";
constexpr const char* kBannerGifScale = "1x1";

// Marquee frames in whole rounds, at least kLeastBannerFrames.
uint32_t BannerLoopFrames(const bannerad::BannerBoard& board);
// One round of the marquee: the length of its ring.
uint32_t MarqueeRoundFrames(const bannerad::BannerBoard& board);
// Passes of the tunnel from its start until every message has been shown and the first is
// back and holding, as tunnelad-capture runs it from its default clock; at most
// kMaxTunnelPasses.
uint32_t TunnelLoopPasses(const tunnelad::TunnelBoard& board);

}  // namespace board
