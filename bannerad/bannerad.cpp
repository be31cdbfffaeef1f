#include "bannerad/bannerad.h"

#include "bannerad/console.h"
#include "bannerad/host.h"
#include "bannerad/infoscreen.h"

void StartBannerAd(BannerAd& ad, ConsoleHost& host, const char* newUserPassword,
                   const BannerBoard& board) {
  const BannerBoard& shown =
      CheckBannerBoard(board).problem == BoardProblem::kNone ? board : content::kBuiltInBoard;
  ConsoleStart(host);
  PaintInfoScreen(shown, newUserPassword);
  StartMarquee(ad.marquee, shown);
}

bool RunBannerAdFrame(BannerAd& ad, uint16_t& delayMs) {
  delayMs = 0;
  if (ProgramEnded()) return false;
  RunMarqueeFrame(ad.marquee);
  delayMs = TakeDelayMs();
  return !ProgramEnded();
}
