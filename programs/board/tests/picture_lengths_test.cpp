// board make's moving pictures loop: the text ad's hold whole rounds of the marquee, so the
// frame after the last is the first again; the tunnel's show every message once, and stop
// at their bound for a list too long.
#include "programs/board/picture_lengths.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/content.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/content.h"
#include "tunnelad/hosts/headless/headless_host.h"
#include "tunnelad/tunnelad.h"

namespace {

// The screen after frames marquee frames, as bannerad-capture --frames would leave it.
std::string CellsAfter(const bannerad::BannerBoard& board, uint32_t frames) {
  static bannerad::BannerAd ad;
  bannerad::HeadlessHost host;
  bannerad::StartBannerAd(ad, host, nullptr, board);
  host.RunFrames(ad, frames);
  const uint8_t* cells = bannerad::ScreenCells();
  return {reinterpret_cast<const char*>(cells),
          size_t{bannerad::ScreenWidth()} * bannerad::ScreenHeight() * 2};
}

TEST(PictureLengths, TheTextAdsPicturesAreWholeRoundsOfTheMarquee) {
  const struct {
    const char* name;
    const char* number;
    uint32_t round;
  } cases[] = {
      {"Gloamwardhollow", "313.555.0137", 51},  // the built-in board's 51
      {"Harbourmaster BBS", "+44.20.7946.0958", 57},
      {"Oxo", "555.0199", 35},
      {"Forty Characters Of A Board Name Right X", "+44.20.7946.0958", 80},
  };
  for (const auto& c : cases) {
    bannerad::BannerBoard board = bannerad::kBuiltInBoard;
    board.name = c.name;
    board.dialInNumber = c.number;
    const uint32_t round = board::MarqueeRoundFrames(board);
    EXPECT_EQ(round, c.round) << c.name;
    const uint32_t frames = board::BannerLoopFrames(board);
    EXPECT_EQ(frames % round, 0u) << c.name;
    EXPECT_GE(frames, board::kLeastBannerFrames) << c.name;
    EXPECT_LT(frames, board::kLeastBannerFrames + round) << c.name;
    // The frame after the picture's last is its first, and no frame of a round before it is.
    const std::string first = CellsAfter(board, 1);
    EXPECT_EQ(CellsAfter(board, frames + 1), first) << c.name;
    for (uint32_t k = 2; k <= round; ++k) ASSERT_NE(CellsAfter(board, k), first) << c.name << k;
  }
}

// The messages the tunnel loads in passes passes, in order.
std::string MessagesShown(const tunnelad::TunnelBoard& board, uint32_t passes) {
  const auto ad = std::make_unique<tunnelad::TunnelAd>();
  tunnelad::HeadlessHost host;
  EXPECT_TRUE(tunnelad::StartTunnelAd(*ad, host, board));
  std::string shown(1, static_cast<char>('0' + ad->letters.messageIndex));
  host.RunScripted(*ad, passes, {}, [&](uint32_t) {
    const char index = static_cast<char>('0' + ad->letters.messageIndex);
    if (shown.back() != index) shown += index;
    return true;
  });
  return shown;
}

TEST(PictureLengths, TheTunnelsPicturesShowEveryMessageOnce) {
  const tunnelad::Text three[] = {{"ONE", 3}, {"TWO", 3}, {"THREE", 5}};
  tunnelad::TunnelBoard board = tunnelad::kBuiltInBoard;
  for (const int16_t count : {1, 2, 3}) {
    board.messages = three;
    board.messageCount = count;
    const uint32_t passes = board::TunnelLoopPasses(board);
    ASSERT_LT(passes, board::kMaxTunnelPasses) << count;
    // Every message, then the first back.
    std::string every;
    for (int i = 1; i <= count; ++i) every += static_cast<char>('0' + i);
    if (count > 1) every += '1';
    EXPECT_EQ(MessagesShown(board, passes), every) << count;
  }
  // The built-in board's 13 messages fit; the most a board holds, 99, outlast the bound.
  EXPECT_LT(board::TunnelLoopPasses(tunnelad::kBuiltInBoard), board::kMaxTunnelPasses);
  tunnelad::Text most[tunnelad::kMaxBoardMessages];
  for (tunnelad::Text& message : most) message = {"M", 1};
  board.messages = most;
  board.messageCount = tunnelad::kMaxBoardMessages;
  EXPECT_EQ(board::TunnelLoopPasses(board), board::kMaxTunnelPasses);
}

}  // namespace
