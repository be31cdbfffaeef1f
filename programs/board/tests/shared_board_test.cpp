// The [board] table: one name and one number that both ads show, the tunnel's title made from
// the name and centred on its row, each ad's own table taking precedence key by key, and the
// faults of texts made from the table named at the table's keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bannerad/bannerad.h"
#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/content.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "boardfile/tests/fault_line.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/content.h"
#include "tunnelad/hosts/headless/headless_host.h"
#include "tunnelad/tunnelad.h"

namespace {

constexpr uint8_t kTitleInk = 210;  // the title's and the number's palette index
constexpr const char* kHarbourmaster =
    "[board]\nname = \"Harbourmaster BBS\"\nnumber = \"+44 20 7946 0958\"\n";

std::string Chars(const tunnelad::Text& text) {
  return {text.chars, static_cast<size_t>(text.length)};
}
std::string Chars(const bannerad::BoardText& text) { return {text.text, text.length}; }

// The middle, in pixels, of the title ink's leftmost and rightmost pixel on a text row; -1 when
// the row holds none.
double InkMiddle(int row) {
  int left = tunnelad::kScreenWidth, right = -1;
  for (int y = (row - 1) * 8; y < row * 8; ++y)
    for (int x = 0; x < tunnelad::kScreenWidth; ++x)
      if (tunnelad::ScreenPixels()[y * tunnelad::kScreenWidth + x] == kTitleInk) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return right < 0 ? -1 : (left + right) / 2.0;
}

TEST(SharedBoard, ABoardOfOnlyItsNameAndNumberIsShownByBothAdsTheTitleCentred) {
  const boardfile::BoardFile file = boardfile::BoardFile::Parse(kHarbourmaster, "f.toml");
  const tunnelad::LoadedTunnelBoard tunnel(file);
  EXPECT_EQ(Chars(tunnel.Board().title), "H a r b o u r m a s t e r   B B S");
  EXPECT_EQ(Chars(tunnel.Board().number), "+ 4 4   2 0   7 9 4 6   0 9 5 8");
  EXPECT_EQ(Chars(tunnel.Board().scrollText).find(" CALL Harbourmaster BBS... +44 20 7946 0958"),
            0u);
  ASSERT_GE(tunnel.Board().messageCount, 2);
  EXPECT_EQ(Chars(tunnel.Board().messages[0]), "Harbourmaster");

  static tunnelad::TunnelAd ad;
  tunnelad::HeadlessHost host;
  ASSERT_TRUE(tunnelad::StartTunnelAd(ad, host, tunnel.Board()));
  // The screen's middle is between pixels 159 and 160; half a character is 4 pixels.
  const double middle = (tunnelad::kScreenWidth - 1) / 2.0;
  EXPECT_NEAR(InkMiddle(10), middle, 4.0);
  EXPECT_NEAR(InkMiddle(16), middle, 4.0);

  const bannerad::LoadedBannerBoard banner(file);
  EXPECT_EQ(Chars(banner.Board().name), "Harbourmaster BBS");
  EXPECT_EQ(Chars(banner.Board().dialInNumber), "+44.20.7946.0958");
  // What the board does not say is the built-in board's.
  EXPECT_EQ(Chars(banner.Board().software), Chars(bannerad::kBuiltInBoard.software));
  EXPECT_EQ(banner.AnsGroup(), "Harbourmaster BBS");
}

TEST(SharedBoard, TitlesOfEveryLengthThatFitsAreCentred) {
  for (const char* name : {"Ox", "Elm-Forge BBS", "Gloamwardhollow", "Twenty Characters Xy"}) {
    const tunnelad::LoadedTunnelBoard tunnel(
        boardfile::BoardFile::Parse(std::string("[board]\nname = \"") + name + "\"\n", "f.toml"));
    static tunnelad::TunnelAd ad;
    tunnelad::HeadlessHost host;
    ASSERT_TRUE(tunnelad::StartTunnelAd(ad, host, tunnel.Board())) << name;
    EXPECT_NEAR(InkMiddle(10), (tunnelad::kScreenWidth - 1) / 2.0, 4.0) << name;
    // No number in [board]: the built-in one, where it has always been.
    EXPECT_EQ(tunnel.Board().numberColumn, tunnelad::kPlacedTextColumn) << name;
  }
}

TEST(SharedBoard, EachAdsOwnTableSetsWhatDiffers) {
  const std::string text = std::string(kHarbourmaster) +
                           "[tunnelad]\ntitle = \"HARBOUR\"\n"
                           "[bannerad]\nnumber = \"555-0199\"\nsoftware = \"Kettle 1.0\"\n";
  const boardfile::BoardFile file = boardfile::BoardFile::Parse(text, "f.toml");
  const tunnelad::LoadedTunnelBoard tunnel(file);
  EXPECT_EQ(Chars(tunnel.Board().title), "HARBOUR");
  EXPECT_EQ(tunnel.Board().titleColumn, tunnelad::kPlacedTextColumn);
  EXPECT_EQ(Chars(tunnel.Board().number), "+ 4 4   2 0   7 9 4 6   0 9 5 8");
  const bannerad::LoadedBannerBoard banner(file);
  EXPECT_EQ(Chars(banner.Board().name), "Harbourmaster BBS");
  EXPECT_EQ(Chars(banner.Board().dialInNumber), "555.0199");
  EXPECT_EQ(Chars(banner.Board().software), "Kettle 1.0");
  EXPECT_EQ(Chars(banner.Board().speeds), Chars(bannerad::kBuiltInBoard.speeds));
}

TEST(SharedBoard, WithoutTheTableEveryKeyIsStillRequired) {
  EXPECT_EQ(FaultLine<tunnelad::LoadedTunnelBoard>("[tunnelad]\ntitle = \"T\"\n"),
            "f.toml:1:1: tunnelad.number is missing");
  EXPECT_EQ(FaultLine<bannerad::LoadedBannerBoard>("[tunnelad]\n"),
            "f.toml:1:1: no [bannerad] section");
}

TEST(SharedBoard, TextsMadeFromTheTableAreRefusedAtItsKeys) {
  const struct {
    std::string text;
    std::string tunnelFault, bannerFault;
  } cases[] = {
      {"[board]\nname = \"The Twenty-One Char B\"\n",
       "f.toml:2:8: board.name is 21 characters long; spaced out as the tunnel's title it takes "
       "41 of row 10's 40 columns: the longest name that fits is 20 characters (or give "
       "tunnelad.title a title of its own)",
       "no fault"},
      // A title of its own lifts the tunnel's limit; the banner's stays.
      {"[board]\nname = \"" + std::string(41, 'n') + "\"\n[tunnelad]\ntitle = \"T\"\n", "no fault",
       "f.toml:2:8: board.name is 41 characters long; it takes 3 to 40 characters"},
      {"[board]\nnumber = \"555-01\"\n", "no fault",
       "f.toml:2:10: board.number has 5 digits; it takes 7 to 15"},
      {"[board]\nnumber = \"555-0199 x\"\n", "no fault",
       "f.toml:2:20: board.number: only digits, a leading +, and - . ( ) / or blanks between "
       "the groups"},
      {"[board]\nnumber = \"" + std::string(41, '1') + "\"\n",
       "f.toml:2:10: board.number is 41 characters long; at most 40 fit on the tunnel's row 16 "
       "(or give tunnelad.number)",
       "f.toml:2:10: board.number has 41 digits; it takes 7 to 15"},
      {"[board]\nnane = \"X\"\n", "f.toml:2:8: unknown key board.nane",
       "f.toml:2:8: unknown key board.nane"},
      {"[board]\nname = 7\n", "f.toml:2:8: board.name must be a string in double quotes",
       "f.toml:2:8: board.name must be a string in double quotes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FaultLine<tunnelad::LoadedTunnelBoard>(c.text), c.tunnelFault) << c.text;
    EXPECT_EQ(FaultLine<bannerad::LoadedBannerBoard>(c.text), c.bannerFault) << c.text;
  }
}

}  // namespace
