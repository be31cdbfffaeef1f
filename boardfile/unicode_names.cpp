// The table of unicode_names.inc, searched by code point.
#include "boardfile/unicode_names.h"

#include <algorithm>
#include <iterator>

namespace boardfile {

namespace {

struct ForeignCharacter {
  char32_t codePoint;
  const char* name;
  const char* lookalike;  // null: nothing in code page 437 looks like it
};

constexpr ForeignCharacter kForeignCharacters[] = {
#include "boardfile/unicode_names.inc"
};

constexpr bool Sorted() {
  for (size_t i = 1; i < std::size(kForeignCharacters); ++i)
    if (kForeignCharacters[i - 1].codePoint >= kForeignCharacters[i].codePoint) return false;
  return true;
}
static_assert(Sorted(), "the search needs the table in order of code points");

}  // namespace

std::string CodePointName(char32_t codePoint) {
  std::string digits;
  for (auto value = static_cast<uint32_t>(codePoint); value != 0 || digits.size() < 4; value >>= 4)
    digits.insert(digits.begin(), "0123456789ABCDEF"[value & 0xF]);
  return "U+" + digits;
}

std::string NotInCodePage437(char32_t codePoint) {
  std::string words = CodePointName(codePoint);
  const auto* found =
      std::lower_bound(std::begin(kForeignCharacters), std::end(kForeignCharacters), codePoint,
                       [](const ForeignCharacter& c, char32_t cp) { return c.codePoint < cp; });
  const bool known = found != std::end(kForeignCharacters) && found->codePoint == codePoint;
  if (known) words += std::string(" ") + found->name;
  words += " is not a character of code page 437";
  if (known && found->lookalike != nullptr)
    words += std::string("; ") + found->lookalike + " looks like it";
  return words;
}

}  // namespace boardfile
