// The board tool's banner source, compiled into this program: the same texts as the board file
// read at run time, and a board the ad's check lets pass.
#include <gtest/gtest.h>

#include "bannerad/board_check.h"
#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/tests/same_banner_texts.h"

namespace bannerad {
extern const BannerBoard kBoardFileBannerBoard;
}  // namespace bannerad

using namespace bannerad;

namespace {

TEST(BoardSource, CompiledBannerBoardIsTheFilesBoard) {
  const std::unique_ptr<const LoadedBannerBoard> loaded = LoadBannerBoard(SOURCE_BOARD);
  const BannerBoard& want = loaded->Board();
  ExpectSameBannerTexts(kBoardFileBannerBoard, want);
  EXPECT_EQ(CheckBannerBoard(kBoardFileBannerBoard).problem, BoardProblem::kNone);
}

}  // namespace
