// The [bannerad] section: the shipped file is the built-in board, each rule is refused at its
// key, and names of other lengths keep row 3's centre and size the marquee's ring.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bannerad/bannerad.h"
#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/board_file/banner_board_writer.h"
#include "bannerad/content.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "bannerad/tests/edited_section.h"
#include "bannerad/tests/same_banner_texts.h"
#include "bannerad/tests/screen.h"
#include "boardfile/tests/fault_line.h"

using namespace bannerad;

namespace {

TEST(BannerBoardFile, TheShippedFileAndTheWrittenOneAreTheBuiltInBoard) {
  const std::unique_ptr<const LoadedBannerBoard> shipped =
      LoadBannerBoard(BOARDS_DIR "/elm-forge.toml");
  ExpectSameBannerTexts(shipped->Board(), kBuiltInBoard);
  EXPECT_EQ(shipped->AnsAuthor(), kAnsAuthor);
  EXPECT_EQ(shipped->AnsGroup(), kAnsGroup);
  ExpectSameBannerTexts(
      LoadedBannerBoard(boardfile::BoardFile::Parse(BuiltInBannerSection(), "new")).Board(),
      kBuiltInBoard);
}

TEST(BannerBoardFile, EachLimitIsRefusedAtItsKey) {
  const std::string name41(41, 'n');
  const std::string rule80(80, 'r');
  const struct {
    std::string text;
    const char* fault;
  } cases[] = {
      {Edited("313-555-0137", "555-013"),
       "f.toml:12:10: bannerad.number has 6 digits; it takes 7 to 15"},
      {Edited("313-555-0137", "+1 234 5678 9012 3456"),
       "f.toml:12:10: bannerad.number has 16 digits; it takes 7 to 15"},
      {Edited("313-555-0137", "313-555-O137"),
       "f.toml:12:19: bannerad.number: only digits, a leading +, and - . ( ) / or blanks "
       "between the groups"},
      {Edited("313-555-0137", "313-5+55-0137"),
       "f.toml:12:16: bannerad.number: a + stands only before the first digit"},
      {Edited("313-555-0137", "+777 888 777 888 777"),
       "f.toml:12:10: bannerad.number spelled out on row 17 is 90 characters long; at most 70 "
       "fit between columns 1 and 79"},
      {Edited(Edited("313-555-0137", "+44 20 7946 0958 133"), "zeros_as_o = true",
              "zeros_as_o = false"),
       "f.toml:12:10: bannerad.number spelled out on row 17 is 76 characters long; at most 70 "
       "fit between columns 1 and 79 (bannerad.zeros_as_o = true spells a zero \"o\")"},
      {Edited("zeros_as_o = true", "zeros_as_o = \"yes\""),
       "f.toml:15:14: bannerad.zeros_as_o must be true or false, without quotes"},
      {Edited("\"Gloamwardhollow\"", "\"" + name41 + "\""),
       "f.toml:8:8: bannerad.name is 41 characters long; it takes 3 to 40 characters"},
      {Edited("\"Gloamwardhollow\"", "\"Ab\""),
       "f.toml:8:8: bannerad.name is 2 characters long; it takes 3 to 40 characters"},
      {Edited("{ name = \"Fenn\", role", "{ name = \"Fenn\", tag = \"FN\", role"),
       "f.toml:32:26: bannerad.groups[4].tag is 2 characters long; it takes none: row 10 shows "
       "no tags"},
      {Edited("{ name = \"Quaver\", tag = \"QVR\", role", "{ name = \"Quaver\", role"),
       "f.toml:29:3: bannerad.groups[1].tag is missing or empty; it takes at least 1 character"},
      {Edited(", role = \"Courier HQ\"", ""), "f.toml:30:3: bannerad.groups[2].role is missing"},
      {Edited("  { name = \"Oxl\", role = \"Distro Site\" },\n", ""),
       "f.toml:28:10: bannerad.groups holds 6; it takes 7, for rows 7 to 12"},
      {Edited("  \"HPAVC Support\",\n", ""),
       "f.toml:21:11: bannerad.support holds 2; it takes 3, for row 5"},
      {Edited("  \"Quaver\",\n", ""),
       "f.toml:38:12: bannerad.networks holds 1; it takes 2, for row 12"},
      {Edited("\"Wirestem 2.4\"", "\"Wirestem 2.4 \""),
       "f.toml:17:12: bannerad.software starts or ends with a blank, which the colours would "
       "not pick out"},
      {Edited("\"144OO/288OO\"", "\"144OO/288OO/336OO/56OOO V.34 V.42bis V.FC X2 K56flex\""),
       "f.toml:18:10: bannerad.speeds makes row 4 too long to fit between columns 1 and 79; "
       "shorten it"},
      {Edited("\"New User Voting/New User Password ENFORCED\"", "\"" + rule80 + "\""),
       "f.toml:45:3: bannerad.rules[1] makes row 13 too long to fit between columns 1 and 79; "
       "shorten it"},
      {Edited("\"Tidal\"", "\"Tidal\xE2\x8C\x82\""),
       "f.toml:40:3: bannerad.networks[2] holds U+2302 (code 7Fh), which a terminal takes for a "
       "control character"},
      {Edited("\"Gloamward SysOp\"", "\"Gloamward SysOp of Old\""),
       "f.toml:49:14: bannerad.ans_author is 22 characters long; at most 20 fit the ANSI "
       "file's record"},
      {Edited("name = \"Gloamwardhollow\"", "nmae = \"Gloamwardhollow\""),
       "f.toml:8:8: unknown key bannerad.nmae"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FaultLine<LoadedBannerBoard>(c.text), c.fault) << c.text.substr(0, 400);
}

TEST(BannerBoardFile, ANameOfAnotherLengthKeepsRowThreesCentreAndSizesTheRing) {
  const struct {
    const char* name;
    int firstColumn;  // 30 + (15 - length) / 2, rounded down
    uint8_t ringLength;
    const char* firstFrame;
  } cases[] = {
      {"Emberwick", 33, 45, "Call Emberwick right now at"},
      {"Copperkettle Commons", 27, 56, "Call Copperkettle Commons r"},
  };
  for (const auto& c : cases) {
    const std::string name = c.name;
    const LoadedBannerBoard loaded(
        boardfile::BoardFile::Parse(Edited("\"Gloamwardhollow\"", "\"" + name + "\""), "f.toml"));
    HeadlessHost host;
    static BannerAd ad;
    StartBannerAd(ad, host, nullptr, loaded.Board());
    EXPECT_EQ(RowText(3, 1, 80), std::string(c.firstColumn - 1, ' ') + name +
                                     std::string(80 - c.firstColumn + 1 - name.size(), ' '));
    EXPECT_EQ(ad.marquee.ringLength, c.ringLength);
    uint16_t delayMs = 0;
    for (int frame = 0; frame <= c.ringLength; ++frame) {
      ASSERT_TRUE(RunStep(ad, delayMs));
      host.Present(delayMs);
      // Frame 0, and the same again once the ring has gone round.
      if (frame == 0 || frame == c.ringLength) {
        EXPECT_EQ(RowText(18, 25, 51), c.firstFrame) << frame;
      }
    }
  }
}

TEST(BannerBoardFile, EveryLineTakesItsTextsAboutItsBuiltInCentre) {
  const std::unique_ptr<const LoadedBannerBoard> loaded =
      LoadBannerBoard(FIXTURES_DIR "/copperkettle.toml");
  HeadlessHost host;
  static BannerAd ad;
  StartBannerAd(ad, host, nullptr, loaded->Board());
  const struct {
    int row;
    int builtInFirst, builtInLast;
    std::string text;  // code page 437
  } rows[] = {
      {4, 16, 58, "Brassmoth 1.1\xE1 \xFE 33.6k \xFE V.34 \xFE ANSi Art \xFE Demos \xFE Chiptunes"},
      {5, 10, 64, "Amiga \xB0 Atari \xFE C64 Disk Images \xFE MOD Trackers"},
      {7, 26, 48, "Tinwhistle[TWL] Memberboard"},
      {10, 20, 53,
       "Fernmoss Member \xFE \x90"
       "clair Mirror"},
      {12, 12, 62, "Foxlantern [FXL] Net \xFE Kettlenet Net \xFE Saltwind Net"},
  };
  for (const auto& r : rows) {
    const int length = static_cast<int>(r.text.size());
    // Half the difference, rounded down, for longer lines too.
    const int difference = r.builtInLast - r.builtInFirst + 1 - length;
    const int first = r.builtInFirst + (difference >= 0 ? difference / 2 : -((1 - difference) / 2));
    EXPECT_EQ(RowText(r.row, first, first + length - 1), r.text) << "row " << r.row;
    EXPECT_EQ(CellAt(first - 1, r.row).character, ' ') << "row " << r.row;
    EXPECT_EQ(ColourLetter(CellAt(first, r.row).attribute), 'W') << "row " << r.row;
  }
  // Row 10's fifth group stays light blue in the middle of its line, columns 39 to 44,
  // between the white separator and the blank before its role.
  EXPECT_EQ(RowColours(10, 37, 45), "WGBBBBBBG");
}

}  // namespace
