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

// Whole scripts code page 437 has nothing of, for a board written in one: the fault says so
// rather than leave the sysop to try letter after letter.
struct MissingScript {
  char32_t first, last;
  const char* words;
};
constexpr MissingScript kMissingScripts[] = {
    {0x0400, 0x052F, "code page 437 has no Cyrillic letters"},
    {0x0530, 0x058F, "code page 437 has no Armenian letters"},
    {0x0590, 0x05FF, "code page 437 has no Hebrew letters"},
    {0x0600, 0x06FF, "code page 437 has no Arabic letters"},
    {0x0E00, 0x0E7F, "code page 437 has no Thai letters"},
    {0x3040, 0x30FF, "code page 437 has no kana"},
    {0x4E00, 0x9FFF, "code page 437 has no Chinese, Japanese or Korean characters"},
    {0xAC00, 0xD7AF, "code page 437 has no Hangul"},
};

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
  for (const MissingScript& script : kMissingScripts)
    if (codePoint >= script.first && codePoint <= script.last)
      words += std::string("; ") + script.words;
  return words;
}

}  // namespace boardfile
