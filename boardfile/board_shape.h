// Bounds on a board file's shape, checked before the TOML parser sees it. The parser follows a
// dotted key or nested brackets by recursion, so a key of tens of thousands of parts, or as
// many brackets, would run it out of stack. No board file needs more than a few parts a key or
// a few levels of lists, so FindShapeFault refuses far less than any parser could take.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "boardfile/board_file.h"

namespace boardfile {

constexpr int kMaxKeyParts = 16;     // "a.b.c" is 3; a table header counts the same way
constexpr int kMaxNestingDepth = 16; // lists and inline tables inside one another

struct ShapeFault {
  FilePlace place;
  std::string message;
};

// The first key or nesting beyond the bounds, or nothing. Text that is not TOML at all is
// left for the parser to report: the scan only counts, and always ends.
std::optional<ShapeFault> FindShapeFault(std::string_view text);

}  // namespace boardfile
