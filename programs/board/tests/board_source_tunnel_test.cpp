// The board tool's tunnel source, compiled into this program: the same texts as the board file
// read at run time, and a board the ad starts with.
#include <gtest/gtest.h>

#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/hosts/headless/headless_host.h"
#include "tunnelad/tests/same_tunnel_texts.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {
extern const TunnelBoard kBoardFileTunnelBoard;
}  // namespace tunnelad

namespace {

using namespace tunnelad;

TEST(BoardSource, CompiledTunnelBoardIsTheFilesBoard) {
  const std::unique_ptr<const LoadedTunnelBoard> loaded = LoadTunnelBoard(SOURCE_BOARD);
  const TunnelBoard& want = loaded->Board();
  ExpectSameTunnelTexts(kBoardFileTunnelBoard, want);

  static TunnelAd ad;
  HeadlessHost host;
  EXPECT_TRUE(StartTunnelAd(ad, host, kBoardFileTunnelBoard));
}

}  // namespace
