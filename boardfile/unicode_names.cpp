// The words of a character code page 437 lacks, from the table that is linked, and the reading
// of the table's text for the web page's source of it.
#include "boardfile/unicode_names.h"

#include <cstdint>

namespace boardfile {

namespace {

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

// The C string literal at the start of text (its opening quote first), unescaped; text is left
// after its closing quote. Empty, with text unmoved, for anything else (nullptr).
std::string TakeLiteral(std::string_view& text) {
  std::string out;
  if (text.empty() || text.front() != '"') return out;
  size_t at = 1;
  for (; at < text.size() && text[at] != '"'; ++at) {
    if (text[at] == '\\' && at + 1 < text.size()) ++at;
    out += text[at];
  }
  text.remove_prefix(at < text.size() ? at + 1 : at);
  return out;
}

}  // namespace

std::string CodePointName(char32_t codePoint) {
  std::string digits;
  for (auto value = static_cast<uint32_t>(codePoint); value != 0 || digits.size() < 4; value >>= 4)
    digits.insert(digits.begin(), "0123456789ABCDEF"[value & 0xF]);
  return "U+" + digits;
}

std::string NotInCodePage437(char32_t codePoint) {
  std::string words = CodePointName(codePoint);
  const CharacterName found = NameOf(codePoint);
  if (!found.name.empty()) words += " " + found.name;
  words += " is not a character of code page 437";
  if (!found.lookalike.empty()) words += "; " + found.lookalike + " looks like it";
  for (const MissingScript& script : kMissingScripts)
    if (codePoint >= script.first && codePoint <= script.last)
      words += std::string("; ") + script.words;
  return words;
}

CharacterName NameInTableText(std::string_view table, char32_t codePoint) {
  constexpr std::string_view kEntry = "{0x";
  while (!table.empty()) {
    const size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
    if (!line.starts_with(kEntry)) continue;
    line.remove_prefix(kEntry.size());
    uint32_t code = 0;
    size_t digits = 0;
    for (; digits < line.size(); ++digits) {
      const char c = line[digits];
      const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (value < 0) break;
      code = code << 4 | static_cast<uint32_t>(value);
    }
    if (code != codePoint) continue;
    line.remove_prefix(digits);
    constexpr std::string_view kBetween = ", ";
    if (!line.starts_with(kBetween)) return {};
    line.remove_prefix(kBetween.size());
    CharacterName found;
    found.name = TakeLiteral(line);
    if (line.starts_with(kBetween)) {
      line.remove_prefix(kBetween.size());
      found.lookalike = TakeLiteral(line);
    }
    return found;
  }
  return {};
}

}  // namespace boardfile
