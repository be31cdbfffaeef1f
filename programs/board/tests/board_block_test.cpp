// The board blocks as the board tool writes them and the DOS programs read them: a board comes
// back whole, and a payload or header that does not hold is refused rather than read past.
#include "bannerad/board_block.h"

#include <gtest/gtest.h>

#include <string>

#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/content.h"
#include "bannerad/tests/same_banner_texts.h"
#include "programs/board/dos_programs.h"
#include "programs/board/tests/block_bytes.h"
#include "tunnelad/board_block.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/content.h"
#include "tunnelad/tests/same_tunnel_texts.h"

namespace {

// Encodes and decodes real board files, so the writer and the reader are held to the same layout.
// A failed decode stops the test at once, because the comparison after it would look at a board
// that was not filled in.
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
    // The cast gives both list entries one type, const char*, without which the loop's list would
    // not compile. The null entry stands for a board without a password.
    for (const char* password : {static_cast<const char*>(nullptr), "LANTERN"}) {
      const std::string bannerPayload = board::BannerPayload(banner->Board(), password);
      bannerad::BannerBoard decodedBanner;
      // One more than the password's length, for the ending zero that EXPECT_STREQ relies on.
      char decodedPassword[bannerad::kBlockPasswordLength + 1];
      ASSERT_TRUE(bannerad::DecodeBannerBoard(Bytes(bannerPayload), Size(bannerPayload),
                                              decodedBanner, decodedPassword));
      ExpectSameBannerTexts(decodedBanner, banner->Board());
      // A missing password comes back as an empty string, not as a null.
      EXPECT_STREQ(decodedPassword, password == nullptr ? "" : password);
    }
  }
}

// The same board is encoded once by the compiler and once at run time, and the results must match
// byte for byte, header included.
TEST(BoardBlock, TheCompilersBlockOfTheBuiltInBoardIsTheToolsBlock) {
  constexpr const bannerad::BannerBoard& kBuiltIn = bannerad::kBuiltInBoard;
  // Worked out first because MakeBlock takes the payload's size as a template argument, which must
  // be a constant.
  constexpr uint16_t kPayload = bannerad::BannerPayloadBytes(kBuiltIn);
  constexpr auto kCompiled = boardfile::MakeBlock<kPayload, bannerad::kBannerBlockCapacity>(
      boardfile::kBannerBlockKind, kBuiltIn,
      [](const bannerad::BannerBoard& board, boardfile::BlockWriter& out) {
        bannerad::EncodeBannerBoard(board, nullptr, out);
      });
  // Block adds nothing after the payload, so equality also shows that the compiled block carries
  // no spare room. The capacity is only a figure handed to the header.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kCompiled.bytes), sizeof kCompiled.bytes),
            Block(boardfile::kBannerBlockKind, bannerad::kBannerBlockCapacity,
                  board::BannerPayload(kBuiltIn, nullptr)));
}

// A payload changed after it was written: each must be refused, never read past its end.
TEST(BoardBlock, APayloadThatDoesNotHoldABoardIsRefused) {
  // A payload that holds, from which the first two cases are made by taking one byte off or adding
  // one.
  const std::string good = board::TunnelPayload(tunnelad::kBuiltInBoard);
  // Low byte first: 200 becomes C8 00.
  const auto word = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  // A text is its length as a word and then its characters, so "T" becomes 01 00 54.
  const auto text = [&](const std::string& s) { return word(Size(s)) + s; };
  // The credit line, then the title's and the number's columns.
  const std::string columns = word(10) + word(10);
  const std::string end = text("credits") + columns;
  // A payload runs in this order: title, number, count of messages, the messages, credit line,
  // title column, number column. A title's last column is its first plus its length less one, in a
  // row of 40. So 32 letters from column 10 end at 41, 12 from column 30 end at 41, and 41 from
  // column 1 end at 41, each one too far.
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
      // Within every length, and still past what the ad shows.
      {"letters past the 13 drawn", text("T") + text("N") + word(1) + text("FOURTEEN CHARS") + end},
      {"a control character", text("T") + text("N") + word(1) + text("m") + text("credits\a")},
      {"the list's end mark", text("T") + text("N") + word(2) + text("m") + text("-") + end},
      {"no columns", text("T") + text("N") + word(1) + text("m") + text("credits")},
      {"a title past the row's end", text(std::string(12, 't')) + text("N") + word(1) + text("m") +
                                         text("credits") + word(30) + word(10)},
      {"a number at column 0",
       text("T") + text("N") + word(1) + text("m") + text("credits") + word(10) + word(0)},
      {"a title of 41, centred", text(std::string(41, 't')) + text("N") + word(1) + text("m") +
                                     text("credits") + word(1) + word(10)},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so nothing decoded from one payload is left for the next.
    tunnelad::TunnelBoard board{};
    tunnelad::TunnelBlockMessages messages;
    EXPECT_FALSE(tunnelad::DecodeTunnelBoard(Bytes(c.payload), Size(c.payload), board, messages))
        << c.what;
  }
  // Built with the same helpers as the refused cases and taken, which shows that those are not
  // refused for a mistake in the helpers' layout.
  const std::string fine = text("T") + text("N") + word(1) + text("m") + end;
  tunnelad::TunnelBoard board{};
  tunnelad::TunnelBlockMessages messages;
  EXPECT_TRUE(tunnelad::DecodeTunnelBoard(Bytes(fine), Size(fine), board, messages));
  // A title of the whole row, from its first column.
  const std::string wide = text(std::string(40, 't')) + text("N") + word(1) + text("m") +
                           text("credits") + word(1) + word(10);
  // 40 letters from column 1 end exactly at column 40, so the same kind of title that is refused
  // above for one column too many is taken here.
  EXPECT_TRUE(tunnelad::DecodeTunnelBoard(Bytes(wide), Size(wide), board, messages));
  // The payload before this one set column 10 in the same board, so a 1 can only come from this
  // decode.
  EXPECT_EQ(board.titleColumn, 1);
}

// A banner payload as the board tool would write it for board, whatever its texts, and with
// password, of any length, as its last text.
std::string BannerPayloadOf(const bannerad::BannerBoard& board, const std::string& password) {
  // Larger than any payload can be, since the writer counts its length in 16 bits. The part not
  // used is cut off at the end.
  std::string bytes(0x10000, '\0');
  boardfile::BlockWriter writer{reinterpret_cast<uint8_t*>(bytes.data()), 0xFFFF};
  bannerad::EncodeBannerBoard(board, nullptr, writer);
  // Steps back over the empty last text, so that the given password takes its place instead of
  // following it. With "ABC" the payload ends up three bytes longer than without a password.
  writer.length = static_cast<uint16_t>(writer.length - 2);  // the empty password's length
  writer.Text(password.data(), Size(password));
  bytes.resize(writer.length);
  return bytes;
}

// Blocks made by hand: each holds its sum and its lengths, and passes a limit the screens'
// storage and tables are made for. The DOS programs' tests run the same kinds of board.
TEST(BoardBlock, ABannerPayloadPastTheAdsLimitsIsRefused) {
  const std::string wide(255, 'x'), digits(255, '1');
  // Each changed board starts as a fresh copy of the built-in one, which is itself taken at the
  // end of this test. A refusal therefore comes from the change and not from the rest of the
  // board.
  const auto with = [](auto change) {
    bannerad::BannerBoard board = bannerad::kBuiltInBoard;
    change(board);
    return board;
  };
  using bannerad::BannerBoard;
  using bannerad::BoardText;
  const struct {
    const char* what;
    BannerBoard board;
    std::string password;
  } cases[] = {
      {"a name of 80", with([&](BannerBoard& b) { b.name = BoardText(wide.data(), 80); }), ""},
      {"a rule line of 80",
       with([&](BannerBoard& b) { b.ruleLines[0] = BoardText(wide.data(), 80); }), ""},
      {"a number of 255 digits",
       with([&](BannerBoard& b) { b.dialInNumber = BoardText(digits.data(), 255); }), ""},
      {"every text 255", with([&](BannerBoard& b) {
         // Goes through the board's members and fills those that have a text, each with count
         // entries. The requires test drops the other members at compile time, where the
         // assignment would not fit them.
         bannerad::VisitBannerBoard(b, [&](auto* member, uint8_t count) {
           if constexpr (requires { member->text; })
             for (uint8_t i = 0; i < count; ++i) member[i] = BoardText(wide.data(), 255);
         });
       }),
       ""},
      {"a number with letters", with([](BannerBoard& b) { b.dialInNumber = "313.555.ABCD"; }), ""},
      {"a control character", with([](BannerBoard& b) { b.software = "Elm\x1B[2J"; }), ""},
      {"a password of 3 letters", bannerad::kBuiltInBoard, "ABC"},
      {"a password of small letters", bannerad::kBuiltInBoard, "lantern"},
  };
  for (const auto& c : cases) {
    // The password goes in just as the case gives it, with no check on the way, so it is the
    // decoder that has to refuse "ABC" and "lantern".
    const std::string payload = BannerPayloadOf(c.board, c.password);
    bannerad::BannerBoard board;
    char password[bannerad::kBlockPasswordLength + 1];
    EXPECT_FALSE(bannerad::DecodeBannerBoard(Bytes(payload), Size(payload), board, password))
        << c.what;
  }
  // The same payloads with the built-in texts and a password of none or 7 letters are taken.
  for (const std::string password : {"", "LANTERN"}) {
    const std::string payload = BannerPayloadOf(bannerad::kBuiltInBoard, password);
    bannerad::BannerBoard board;
    char decoded[bannerad::kBlockPasswordLength + 1];
    EXPECT_TRUE(bannerad::DecodeBannerBoard(Bytes(payload), Size(payload), board, decoded))
        << password;
    // Compared as text, so the decoder must end the password with a zero, even when it is empty.
    EXPECT_EQ(decoded, password);
  }
}

TEST(BoardBlock, AHeaderThatDoesNotHoldIsRefused) {
  const std::string payload = board::TunnelPayload(tunnelad::kBuiltInBoard);
  // The room of 9000 is more than the payload needs. This block must be taken first, or the
  // refusals below would prove nothing.
  const std::string good = Block(boardfile::kTunnelBlockKind, 9000, payload);
  uint16_t length = 0;
  ASSERT_NE(boardfile::BlockPayload(Bytes(good), boardfile::kTunnelBlockKind, length), nullptr);
  EXPECT_EQ(length, payload.size());

  std::string changed = good;
  // The payload opens with the title's two length bytes, so offset 3 is the title's second
  // character. One bit is flipped there and the lengths stay true.
  changed[boardfile::kBlockHeaderBytes + 3] ^= 0x01;
  std::string swapped = good;
  // Swapping two characters keeps the plain total of the bytes, so only a sum that depends on
  // their order can notice it. The case needs the title's first two characters to differ.
  std::swap(swapped[boardfile::kBlockHeaderBytes + 2], swapped[boardfile::kBlockHeaderBytes + 3]);
  // The first case is an unchanged block asked for under the other ad's kind. The last has a
  // header written for its own payload, but states room for one byte less than that payload holds.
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
}  // namespace
