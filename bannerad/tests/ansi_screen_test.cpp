// The text ad through the ANSI writer on terminals of both kinds of wrap, against the small
// VT-style screen: whatever the ad does to its screen, every update leaves the terminal
// showing its cells, with no write into the last column and no scroll.
#include <gtest/gtest.h>

#include <string>

#include "bannerad/bannerad.h"
#include "bannerad/host.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "term/ansi_writer.h"
#include "term/tests/vt_screen.h"

using namespace bannerad;
using namespace term;

namespace {

// The ad itself on screens where its lines wrap at the right edge (40 columns) and where the
// console scrolls (12 rows), up to a break: every update leaves both kinds of terminal
// showing the cells.
TEST(AnsiWriter, TheAdShowsOnTerminalsOfEitherWrap) {
  for (const StartScreen screen :
       {StartScreen{80, 25, 0x07}, StartScreen{40, 25, 0x17}, StartScreen{53, 12, 0x07}}) {
    for (Wrap wrap : {Wrap::kDeferred, Wrap::kImmediate}) {
      SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                   (wrap == Wrap::kDeferred ? " deferred wrap" : " immediate wrap"));
      HeadlessHost host(screen, 60);
      AnsiWriter writer(screen.width, screen.height, Charset::kCp437);
      VtScreen vt(screen.width, screen.height, wrap, false);
      int shows = 0;
      host.OnShow([&](uint64_t) {
        std::string bytes;
        writer.Update(ScreenCells(), CursorColumn(), CursorRow(), bytes);
        vt.Feed(bytes);
        ++shows;
        EXPECT_TRUE(Shows(vt, ScreenCells(), CursorColumn(), CursorRow())) << "show " << shows;
      });
      static BannerAd ad;
      StartBannerAd(ad, host, "ZEPHYRS");
      host.RunFrames(ad, 60);
      EXPECT_EQ(host.Status(), 255);
      EXPECT_EQ(vt.lastColumnWrites, 0);
      EXPECT_EQ(vt.scrolls, 0);
    }
  }
}

}  // namespace
