// The board blocks as the board tool writes them and the DOS programs read them: a board comes
// back whole, and a payload or header that does not hold is refused rather than read past.
#include <gtest/gtest.h>

#include <string>

#include "bannerad/board_file/banner_board_block.h"
#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/content.h"
#include "board/dos_programs.h"
#include "board/tests/same_banner_texts.h"
#include "board/tests/same_tunnel_texts.h"
#include "tunnelad/board_file/tunnel_board_block.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/content.h"

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
uint16_t Size(const std::string& s) { return static_cast<uint16_t>(s.size()); }

// A block as a program's file ends with it: header, then payload.
std::string Block(char kind, uint16_t capacity, const std::string& payload) {
  std::string block(boardfile::kBlockHeaderBytes, '\0');
  block += payload;
  boardfile::WriteBlockHeader(reinterpret_cast<uint8_t*>(block.data()), kind, capacity,
                              Size(payload));
  return block;
}

TEST(BoardBlock, EveryBoardComesBackFromItsPayload) {
  for (const char* path : {SHIPPED_BOARD, OWN_BOARD}) {
    SCOPED_TRACE(path);
    const auto tunnel = tunnelad::LoadTunnelBoard(path);
    const std::string tunnelPayload = board::TunnelPayload(tunnel->Board());
    tunnelad::TunnelBoard decodedTunnel{};
    tunnelad::TunnelBlockMessages messages;
    ASSERT_TRUE(tunnelad::DecodeTunnelBoard(Bytes(tunnelPayload), Size(tunnelPayload),
                                            decodedTunnel, messages));
    ExpectSameTunnelTexts(decodedTunnel, tunnel->Board());

    const auto banner = bannerad::LoadBannerBoard(path);
    for (const char* password : {static_cast<const char*>(nullptr), "LANTERN"}) {
      const std::string bannerPayload = board::BannerPayload(banner->Board(), password);
      bannerad::BannerBoard decodedBanner;
      char decodedPassword[bannerad::kBlockPasswordLength + 1];
      ASSERT_TRUE(bannerad::DecodeBannerBoard(Bytes(bannerPayload), Size(bannerPayload),
                                              decodedBanner, decodedPassword));
      ExpectSameBannerTexts(decodedBanner, banner->Board());
      EXPECT_STREQ(decodedPassword, password == nullptr ? "" : password);
    }
  }
}

TEST(BoardBlock, TheCompilersBlockOfTheBuiltInBoardIsTheToolsBlock) {
  constexpr const bannerad::BannerBoard& kBuiltIn = bannerad::kBuiltInBoard;
  constexpr uint16_t kPayload = bannerad::BannerPayloadBytes(kBuiltIn);
  constexpr auto kCompiled = boardfile::MakeBlock<kPayload, bannerad::kBannerBlockCapacity>(
      boardfile::kBannerBlockKind, kBuiltIn,
      [](const bannerad::BannerBoard& board, boardfile::BlockWriter& out) {
        bannerad::EncodeBannerBoard(board, nullptr, out);
      });
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kCompiled.bytes), sizeof kCompiled.bytes),
            Block(boardfile::kBannerBlockKind, bannerad::kBannerBlockCapacity,
                  board::BannerPayload(kBuiltIn, nullptr)));
}

// A payload changed after it was written: each must be refused, never read past its end.
TEST(BoardBlock, APayloadThatDoesNotHoldABoardIsRefused) {
  const std::string good = board::TunnelPayload(tunnelad::kBuiltInBoard);
  const auto word = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  const auto text = [&](const std::string& s) { return word(Size(s)) + s; };
  const std::string end = text("credits");
  struct Case {
    const char* what;
    std::string payload;
  } cases[] = {
      {"cut short", good.substr(0, good.size() - 1)},
      {"a byte too many", good + "x"},
      {"empty", ""},
      {"no messages", text("T") + text("N") + word(0) + end},
      {"100 messages", text("T") + text("N") + word(100) + end},
      {"an empty message", text("T") + text("N") + word(1) + text("") + end},
      {"a message of 41", text("T") + text("N") + word(1) + text(std::string(41, 'm')) + end},
      {"a title of 32", text(std::string(32, 't')) + text("N") + word(1) + text("m") + end},
      {"an empty credit line", text("T") + text("N") + word(1) + text("m") + text("")},
      {"a length past the end", text("T") + text("N") + word(1) + text("m") + word(200) + "abc"},
  };
  for (const Case& c : cases) {
    tunnelad::TunnelBoard board{};
    tunnelad::TunnelBlockMessages messages;
    EXPECT_FALSE(tunnelad::DecodeTunnelBoard(Bytes(c.payload), Size(c.payload), board, messages))
        << c.what;
  }
  const std::string fine = text("T") + text("N") + word(1) + text("m") + end;
  tunnelad::TunnelBoard board{};
  tunnelad::TunnelBlockMessages messages;
  EXPECT_TRUE(tunnelad::DecodeTunnelBoard(Bytes(fine), Size(fine), board, messages));
}

TEST(BoardBlock, AHeaderThatDoesNotHoldIsRefused) {
  const std::string payload = board::TunnelPayload(tunnelad::kBuiltInBoard);
  const std::string good = Block(boardfile::kTunnelBlockKind, 9000, payload);
  uint16_t length = 0;
  ASSERT_NE(boardfile::BlockPayload(Bytes(good), boardfile::kTunnelBlockKind, length), nullptr);
  EXPECT_EQ(length, payload.size());

  std::string changed = good;
  changed[boardfile::kBlockHeaderBytes + 3] ^= 0x01;
  std::string swapped = good;
  std::swap(swapped[boardfile::kBlockHeaderBytes + 2], swapped[boardfile::kBlockHeaderBytes + 3]);
  const struct {
    const char* what;
    std::string block;
    char kind;
  } cases[] = {
      {"another ad's block", good, boardfile::kBannerBlockKind},
      {"a changed byte", changed, boardfile::kTunnelBlockKind},
      {"two bytes swapped", swapped, boardfile::kTunnelBlockKind},
      {"longer than its room", Block(boardfile::kTunnelBlockKind, Size(payload) - 1, payload),
       boardfile::kTunnelBlockKind},
  };
  for (const auto& c : cases)
    EXPECT_EQ(boardfile::BlockPayload(Bytes(c.block), c.kind, length), nullptr) << c.what;
}

TEST(BoardBlock, FillingReplacesTheLastBlockAndKeepsTheProgram) {
  const std::string code = "\xE9\x10\x00 code and data";
  const std::string tunnel = board::TunnelPayload(tunnelad::kBuiltInBoard);
  const std::string banner = board::BannerPayload(bannerad::kBuiltInBoard, "LANTERN");
  const std::string program =
      code + Block(boardfile::kBannerBlockKind, bannerad::kBannerBlockCapacity, "ab");
  std::string filled, error;
  ASSERT_TRUE(board::FillProgram(program, tunnel, banner, filled, error)) << error;
  EXPECT_EQ(filled,
            code + Block(boardfile::kBannerBlockKind, bannerad::kBannerBlockCapacity, banner));
  // Filled again, it stays what it is.
  std::string again;
  ASSERT_TRUE(board::FillProgram(filled, tunnel, banner, again, error)) << error;
  EXPECT_EQ(again, filled);

  const struct {
    std::string program;
    const char* said;
  } refused[] = {
      {code, "holds no board block"},
      {program + "x", "has a board block that is not the end of the file"},
      {code + Block(boardfile::kTunnelBlockKind, 10, "ab"),
       "has room for a board of 10 bytes, and this one has"},
      {code + Block('Q', 100, "ab"), "holds a board block of no ad"},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(board::FillProgram(r.program, tunnel, banner, filled, error)) << r.said;
    EXPECT_EQ(error.rfind(r.said, 0), 0u) << error;
  }
}

TEST(DosTexts, TemplatesNameTheBoardAndKeepToTheFileArea) {
  EXPECT_EQ(
      board::FillText("@NAME@ at @NUMBER@\n@UNDERLINE@\n\n@NAME@!\n", "Lantern", "204-794-6095"),
      "Lantern at 204-794-6095\r\n=======================\r\n\r\nLantern!\r\n");
  EXPECT_EQ(board::DialNumber(bannerad::kBuiltInBoard), "313-555-0137");
  const std::string line45(45, 'x');
  EXPECT_TRUE(board::FitsFileArea(line45 + "\r\n"));
  EXPECT_FALSE(board::FitsFileArea(line45 + "x\r\n"));
  std::string ten, eleven;
  for (int i = 0; i < 10; ++i) ten += "line\r\n";
  eleven = ten + "line\r\n";
  EXPECT_TRUE(board::FitsFileArea(ten));
  EXPECT_FALSE(board::FitsFileArea(eleven));
  EXPECT_FALSE(board::FitsFileArea("no line end"));
}

}  // namespace
