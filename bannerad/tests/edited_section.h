// The built-in [bannerad] section as `board new` writes it, with one text changed: the start
// of every table of boards that differ from the built-in one in one place.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bannerad/board_file/banner_board_writer.h"

namespace bannerad {

// The text with its first `from` replaced by `to`.
inline std::string Edited(std::string text, std::string_view from, std::string_view to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The built-in section so edited.
inline std::string Edited(std::string_view from, std::string_view to) {
  return Edited(BuiltInBannerSection(), from, to);
}

}  // namespace bannerad
