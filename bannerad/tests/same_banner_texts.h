// Whether two banner boards say the same: every text, the first network as the screen shows it,
// and how the number shows its zeros.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "bannerad/board.h"

namespace bannerad {

// Texts are compared by length and characters, not by pointer, so boards whose strings live in
// different storage can match. The view copies nothing and is valid only while the board's
// characters are.
inline std::string_view View(const BoardText& t) { return {t.text, t.length}; }

// Each check is a non-fatal EXPECT, so one call reports every text that differs and the calling
// test goes on.
inline void ExpectSameBannerTexts(const BannerBoard& board, const BannerBoard& want) {
  EXPECT_EQ(View(board.name), View(want.name));
  EXPECT_EQ(View(board.dialInNumber), View(want.dialInNumber));
  EXPECT_EQ(board.zeroAsLetterO, want.zeroAsLetterO);
  EXPECT_EQ(View(board.software), View(want.software));
  EXPECT_EQ(View(board.speeds), View(want.speeds));
  EXPECT_EQ(View(board.files), View(want.files));
  for (uint8_t i = 0; i < kSupportCount; ++i)
    EXPECT_EQ(View(board.support[i]), View(want.support[i])) << "support " << i + 1;
  for (uint8_t g = 0; g < kGroupCount; ++g) {
    EXPECT_EQ(View(board.groupNames[g]), View(want.groupNames[g])) << "group " << g + 1;
    EXPECT_EQ(View(board.groupTags[g]), View(want.groupTags[g])) << "group " << g + 1;
    EXPECT_EQ(View(board.groupRoles[g]), View(want.groupRoles[g])) << "group " << g + 1;
  }
  // An empty firstNetworkName falls back to the first group's name, so a board leaving it empty
  // equals one that repeats groupNames[0] there; comparing the raw fields would fail.
  const auto firstNetwork = [](const BannerBoard& b) {
    return View(b.firstNetworkName.length > 0 ? b.firstNetworkName : b.groupNames[0]);
  };
  EXPECT_EQ(firstNetwork(board), firstNetwork(want));
  EXPECT_EQ(View(board.networkName), View(want.networkName));
  for (uint8_t r = 0; r < kRuleLineCount; ++r)
    EXPECT_EQ(View(board.ruleLines[r]), View(want.ruleLines[r]));
}

}  // namespace bannerad
