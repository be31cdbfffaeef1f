// Whether two tunnel boards say the same: title, number, every message and the credit line.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "tunnelad/board.h"

inline std::string_view View(const tunnelad::Text& t) {
  return {t.chars, static_cast<size_t>(t.length)};
}

inline void ExpectSameTunnelTexts(const tunnelad::TunnelBoard& board,
                                  const tunnelad::TunnelBoard& want) {
  EXPECT_EQ(View(board.title), View(want.title));
  EXPECT_EQ(View(board.number), View(want.number));
  ASSERT_EQ(board.messageCount, want.messageCount);
  for (int16_t i = 0; i < want.messageCount; ++i)
    EXPECT_EQ(View(board.messages[i]), View(want.messages[i])) << "message " << i + 1;
  EXPECT_EQ(View(board.scrollText), View(want.scrollText));
}
