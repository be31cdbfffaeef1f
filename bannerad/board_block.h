// A BannerBoard as a board block (boardfile/board_block.h): every text of the board in the
// order VisitBannerBoard gives them, then the default new-user password (none, or 7 letters).
// EncodeBannerBoard writes one for the board tool and the compiler; DecodeBannerBoard gives
// the DOS program its board from one, pointing into the block, and refuses a payload whose
// texts pass the ad's limits: a sum holds for a block made by hand as well as for one the board
// tool wrote, and the screens' fixed storage and tables trust the board they are given.
#pragma once

#include "bannerad/board.h"
#include "bannerad/board_check.h"
#include "bannerad/infoscreen.h"
#include "boardfile/board_block.h"

namespace bannerad {

// Calls visit(first, count) on every member of the board in order: count BoardTexts from first
// (a text alone or an array), or one scalar of a byte. The block's payload follows this order,
// so a new member of BannerBoard is one line here.
template <typename Board, typename Visit>
constexpr void VisitBannerBoard(Board& board, Visit&& visit) {
  visit(&board.name, 1);
  visit(&board.dialInNumber, 1);
  visit(&board.software, 1);
  visit(&board.speeds, 1);
  visit(&board.files, 1);
  visit(board.support, kSupportCount);
  visit(board.groupNames, kGroupCount);
  visit(board.groupTags, kGroupCount);
  visit(board.groupRoles, kGroupCount);
  visit(&board.firstNetworkName, 1);
  visit(&board.networkName, 1);
  visit(board.ruleLines, kRuleLineCount);
  visit(&board.zeroAsLetterO, 1);
  visit(&board.callText, 1);
  visit(&board.atText, 1);
  visit(&board.passwordText, 1);
  visit(board.digitWords, 10);
}

constexpr uint16_t kBannerBoardMembers = [] {
  BannerBoard board{};
  uint16_t count = 0;
  VisitBannerBoard(board, [&](auto*, uint8_t n) { count = static_cast<uint16_t>(count + n); });
  return count;
}();
constexpr uint8_t kBlockPasswordLength = 7;
// Every member a text of the longest kind, then the password.
constexpr uint16_t kBannerBlockCapacity =
    kBannerBoardMembers * (2 + 0xFF) + 2 + kBlockPasswordLength;

// password: the default new-user password, NUL-terminated, or null for none.
constexpr void EncodeBannerBoard(const BannerBoard& board, const char* password,
                                 boardfile::BlockWriter& out) {
  VisitBannerBoard(board, [&](const auto* member, uint8_t count) {
    for (uint8_t i = 0; i < count; ++i) {
      if constexpr (requires { member->text; })
        out.Text(member[i].text, member[i].length);
      else
        out.Byte(static_cast<uint8_t>(member[i]));
    }
  });
  out.Text(password, password == nullptr ? 0 : kBlockPasswordLength);
}

constexpr uint16_t BannerPayloadBytes(const BannerBoard& board) {
  boardfile::BlockWriter counter;
  EncodeBannerBoard(board, nullptr, counter);
  return counter.length;
}

// Fills board and password (NUL-terminated; empty when the block holds none) from a payload of
// length bytes; false when it does not hold a board to the last byte, or holds one that
// CheckBannerBoard refuses, or a password that is neither none nor a showable one.
inline bool DecodeBannerBoard(const uint8_t* payload, uint16_t length, BannerBoard& board,
                              char (&password)[kBlockPasswordLength + 1]) {
  boardfile::BlockReader in{payload, payload + length};
  uint16_t count;
  VisitBannerBoard(board, [&](auto* member, uint8_t members) {
    for (uint8_t i = 0; i < members; ++i) {
      if constexpr (requires { member->text; }) {
        member[i].text = in.Text(0xFF, count);
        member[i].length = static_cast<uint8_t>(count);
      } else {
        member[i] = static_cast<decltype(+member[i])>(in.Byte());
      }
    }
  });
  const char* chars = in.Text(kBlockPasswordLength, count);
  for (uint16_t i = 0; i < count; ++i) password[i] = chars[i];
  password[count] = '\0';
  return in.ok && in.at == in.end && (count == 0 || IsShowablePassword(password)) &&
         CheckBannerBoard(board).problem == BoardProblem::kNone;
}

}  // namespace bannerad
