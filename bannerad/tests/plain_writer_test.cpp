// PlainWriter, for callers whose terminals take no escape sequences: the ad's screen goes out
// once as text, then only the marquee's row again at every step, and the break sign below;
// on terminals of either wrap, nothing but printable ASCII, CR, LF and BS.
#include "term/plain_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "bannerad/bannerad.h"
#include "bannerad/host.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "term/tests/vt_screen.h"

using namespace bannerad;
using namespace term;

namespace {

// A console row as the plain writer shows it: up to the column before the last.
std::string ModelRow(int row) {
  std::string text;
  const uint8_t* cell = ScreenCells() + (row - 1) * ScreenWidth() * 2;
  for (int c = 1; c < ScreenWidth(); ++c) text += PlainWriter::PlainCharacter(cell[(c - 1) * 2]);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// 64 columns: row 5 reaches the last column, which plain text leaves out.
TEST(PlainWriter, TheScreenOnceThenTheMarqueeAsPlainText) {
  for (const StartScreen screen : {StartScreen{80, 25, 0x07}, StartScreen{64, 25, 0x07}}) {
    for (Wrap wrap : {Wrap::kDeferred, Wrap::kImmediate}) {
      SCOPED_TRACE(std::to_string(screen.width) + (wrap == Wrap::kDeferred
                                                       ? " columns, deferred wrap"
                                                       : " columns, immediate wrap"));
      HeadlessHost host(screen, 53);
      PlainWriter writer(screen.width, screen.height);
      VtScreen vt(screen.width, screen.height, wrap, false);
      std::string all;
      int shows = 0;
      host.OnShow([&](uint64_t) {
        std::string bytes;
        writer.Update(ScreenCells(), CursorColumn(), CursorRow(), bytes);
        all += bytes;
        vt.Feed(bytes);
        ++shows;
        // Every row the ad has drawn, the marquee's at this step included.
        for (int r = 1; r <= CursorRow(); ++r)
          ASSERT_EQ(vt.RowText(r), ModelRow(r)) << "row " << r << ", show " << shows;
        if (shows > 1 && !host.Ended()) {
          // A step sends the marquee's row from a carriage return, no more.
          EXPECT_LE(bytes.size(), 1u + 51u) << "show " << shows;
        }
      });
      static BannerAd ad;
      StartBannerAd(ad, host, nullptr);
      host.RunFrames(ad, 53);
      ASSERT_EQ(host.Status(), 255);
      for (const char c : all) {
        const auto b = static_cast<uint8_t>(c);
        ASSERT_TRUE((b >= 0x20 && b < 0x7F) || b == '\r' || b == '\n' || b == '\b') << int{b};
      }
      EXPECT_EQ(vt.lastColumnWrites, 0);
      EXPECT_EQ(vt.scrolls, 0);
      // The break sign, and the cursor on the row below it.
      EXPECT_NE(vt.RowText(CursorRow() - 1).find("^C"), std::string::npos);
      EXPECT_EQ(vt.y + 1, CursorRow());
    }
  }
  // The separator of the 80-column screen's row 4 is a plain character.
  EXPECT_EQ(PlainWriter::PlainCharacter(0xFE), '*');
}

}  // namespace
