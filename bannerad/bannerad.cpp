#include "bannerad/bannerad.h"

#include "bannerad/console.h"
#include "bannerad/host.h"
#include "bannerad/infoscreen.h"
// The board is the host's to check; a hosted build with assertions holds it to that.
#if __STDC_HOSTED__ && !defined(NDEBUG)
#include "bannerad/board_check.h"
#endif

namespace bannerad {

void StartBannerAd(BannerAd& ad, ConsoleHost& host, const char* newUserPassword,
                   const BannerBoard& board) {
#if __STDC_HOSTED__ && !defined(NDEBUG)
  if (CheckBannerBoard(board).problem != BoardProblem::kNone) __builtin_trap();
#endif
  ConsoleStart(host);
  PaintInfoScreen(board, newUserPassword);
  StartMarquee(ad.marquee, board);
}

bool RunStep(BannerAd& ad, uint16_t& delayMs) {
  delayMs = 0;
  if (ProgramEnded()) return false;
  RunMarqueeFrame(ad.marquee);
  delayMs = TakeDelayMs();
  return !ProgramEnded();
}

}  // namespace bannerad
