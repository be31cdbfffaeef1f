// The table of unicode_names.inc compiled in, searched by code point: the programs' source of
// the names.
#include <algorithm>
#include <iterator>

#include "boardfile/unicode_names.h"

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

CharacterName NameOf(char32_t codePoint) {
  const auto* found =
      std::lower_bound(std::begin(kForeignCharacters), std::end(kForeignCharacters), codePoint,
                       [](const ForeignCharacter& c, char32_t cp) { return c.codePoint < cp; });
  if (found == std::end(kForeignCharacters) || found->codePoint != codePoint) return {};
  return {found->name, found->lookalike != nullptr ? found->lookalike : ""};
}

}  // namespace boardfile
