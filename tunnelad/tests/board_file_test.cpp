// The [tunnelad] section: the shipped file is the built-in board, each rule of the layout is
// refused at its key, and texts of other lengths show where the layout puts them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "boardfile/tests/fault_line.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/board_file/tunnel_board_writer.h"
#include "tunnelad/content.h"
#include "tunnelad/host.h"
#include "tunnelad/hosts/headless/headless_host.h"
#include "tunnelad/tests/same_tunnel_texts.h"
#include "tunnelad/tunnelad.h"

namespace {

using namespace tunnelad;

constexpr uint8_t kTitleInk = 210;  // the title's and the number's palette index

// A [tunnelad] section with the values given, a key a line from line 2 on.
std::string Section(std::string title, std::string messages, std::string scroll,
                    std::string number = "\"N\"") {
  return "[tunnelad]\ntitle = " + title + "\nnumber = " + number + "\nmessages = " + messages +
         "\nscroll = " + scroll + "\n";
}

std::string Quoted(size_t length, char c = 'x') { return "\"" + std::string(length, c) + "\""; }

TEST(TunnelBoardFile, TheShippedFileAndTheWrittenOneAreTheBuiltInBoard) {
  ExpectSameTunnelTexts(LoadTunnelBoard(BOARDS_DIR "/elm-forge.toml")->Board(), kBuiltInBoard);
  ExpectSameTunnelTexts(
      LoadedTunnelBoard(boardfile::BoardFile::Parse(BuiltInTunnelSection(), "new")).Board(),
      kBuiltInBoard);
}

TEST(TunnelBoardFile, EachLimitIsRefusedAtItsKey) {
  std::string hundred = "[";
  for (int i = 0; i < 100; ++i) hundred += "\"m\",";
  hundred += "]";
  const struct {
    std::string text;
    const char* fault;
  } cases[] = {
      {Section(Quoted(32), "[\"A\"]", "\"S\""),
       "f.toml:2:9: tunnelad.title is 32 characters long; at most 31 fit from column 10"},
      {Section("\"T\"", "[\"A\"]", "\"S\"", Quoted(32)),
       "f.toml:3:10: tunnelad.number is 32 characters long; at most 31 fit from column 10"},
      {Section("\"T\"", "[]", "\"S\""),
       "f.toml:4:12: tunnelad.messages needs at least 1 message (from 1 to 99)"},
      {Section("\"T\"", hundred, "\"S\""),
       "f.toml:4:12: tunnelad.messages holds more than 99 messages (from 1 to 99)"},
      {Section("\"T\"", "[\"A\", \"-\"]", "\"S\""),
       "f.toml:4:18: tunnelad.messages[2] is a lone \"-\", which ends the list on DOS; write "
       "\" - \" instead"},
      {Section("\"T\"", "[\"A\", \"\"]", "\"S\""),
       "f.toml:4:18: tunnelad.messages[2] needs at least 1 character"},
      {Section("\"T\"", "[" + Quoted(41) + "]", "\"S\""),
       "f.toml:4:13: tunnelad.messages[1] is 41 characters long; at most 40 fit"},
      // Only 13 letters are drawn: a 14th, or a later one after blanks, would be lost.
      {Section("\"T\"", "[\"ABCDEFGHIJKLMN\"]", "\"S\""),
       "f.toml:4:27: tunnelad.messages[1]: only the first 13 characters are drawn, and "
       "character 14 is not a blank"},
      {Section("\"T\"", "[\"A\", \"ABCDEFGHIJKLM \\u00a0 .\"]", "\"S\""),
       "f.toml:4:40: tunnelad.messages[2]: only the first 13 characters are drawn, and "
       "character 17 is not a blank"},
      {Section("\"T\"", "[\"ABCDEFGHIJKLM\\u00e9\"]", "\"S\""),
       "f.toml:4:27: tunnelad.messages[1]: only the first 13 characters are drawn, and "
       "character 14 is not a blank"},
      {Section("\"T\"", "[\"ABCDEFGHIJKLM \\u00a0  \"]", "\"S\""), "no fault"},
      {Section("\"T\"", "[\"A\"]", "\"\""),
       "f.toml:5:10: tunnelad.scroll, joined, needs at least 1 character"},
      {Section("\"T\"", "[\"A\"]", "[" + Quoted(4000) + "," + Quoted(97) + "]"),
       "f.toml:5:10: tunnelad.scroll, joined, is 4097 characters long; at most 4096 fit"},
      {Section("\"T\"", "\"A\"", "\"S\""),
       "f.toml:4:12: tunnelad.messages must be a list of strings: [\"...\", \"...\"]"},
      {"[tunnelad]\ntitle = \"T\"\nnumber = \"N\"\nscroll = \"S\"\n",
       "f.toml:1:1: tunnelad.messages is missing"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FaultLine<LoadedTunnelBoard>(c.text), c.fault) << c.text.substr(0, 200);
}

// Palette-210 pixels of the character cell at row, column.
int InkIn(int row, int column) {
  int n = 0;
  for (int y = (row - 1) * 8; y < row * 8; ++y)
    for (int x = (column - 1) * 8; x < column * 8; ++x)
      n += ScreenPixels()[y * kScreenWidth + x] == kTitleInk;
  return n;
}

TEST(TunnelBoardFile, TextsOfOtherLengthsKeepTheirColumnsAndTurn) {
  // Forty characters, as many as a message holds, of which the 13 drawn are letters.
  const std::string forty = std::string(13, 'W') + std::string(27, ' ');
  const LoadedTunnelBoard loaded(boardfile::BoardFile::Parse(
      Section("\"AB\"", "[\"HI\", \"" + forty + "\", \"A LONGER TEXT\"]", Quoted(30, '#'),
              "\"1234567890123456789012345678901\""),
      "f.toml"));
  static TunnelAd ad;
  HeadlessHost host;
  ASSERT_TRUE(StartTunnelAd(ad, host, loaded.Board()));

  const auto expectPlaced = [] {
    // The title from column 10, two cells; the 31-character number from 10 to the last, 40.
    EXPECT_EQ(InkIn(10, 9), 0);
    EXPECT_GT(InkIn(10, 10), 0);
    EXPECT_GT(InkIn(10, 11), 0);
    for (int column = 12; column <= 40; ++column) EXPECT_EQ(InkIn(10, column), 0) << column;
    EXPECT_EQ(InkIn(16, 9), 0);
    for (int column = 10; column <= 40; ++column) EXPECT_GT(InkIn(16, column), 0) << column;
  };
  expectPlaced();

  // Every message comes in turn and the list starts again; the short one after the longest
  // keeps none of its letters.
  std::string shown;
  for (int pass = 0; pass < 20000 && shown.size() < 4; ++pass) {
    ASSERT_TRUE(host.Pass(ad));
    if (shown.empty() || shown.back() != '0' + ad.letters.messageIndex) {
      shown += static_cast<char>('0' + ad.letters.messageIndex);
      if (ad.letters.messageIndex == 1 && shown.size() > 1) {
        EXPECT_GT(ad.letters.slots[1].count, 0);
        for (int slot = 2; slot < kDrawnSlots; ++slot) EXPECT_EQ(ad.letters.slots[slot].count, 0);
      }
    }
  }
  EXPECT_EQ(shown, "1231");
  expectPlaced();
}

}  // namespace
