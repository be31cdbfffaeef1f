// The TOML parser's faults and the text they quote: each fault worded as the board tool has
// always worded it, at the character that shows it, with the UTF-8 check and the spelling of
// the characters a fault names.
#include "boardfile/toml_parser.h"

namespace boardfile::toml_parse {

// The first character that is not well-formed UTF-8, from the byte at which a decoder that
// takes a byte at a time sees it fail: the lead byte itself when no character starts so, or the
// first byte that cannot continue it.
BadUtf8 FindBadUtf8(std::string_view text, size_t from) {
  size_t at = from;
  while (at < text.size()) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    const size_t extra = lead < 0x80   ? 0
                         : lead < 0xC2 ? 9
                         : lead < 0xE0 ? 1
                         : lead < 0xF0 ? 2
                         : lead < 0xF5 ? 3
                                       : 9;
    if (extra == 9) return {at, at};
    // The second byte's range narrows after E0, ED, F0 and F4 (no overlong forms, surrogates
    // or code points past U+10FFFF).
    const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (size_t i = 1; i <= extra; ++i) {
      if (at + i >= text.size()) return {at, kNowhere};
      const unsigned b = byte(at + i);
      if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return {at, at + i};
    }
    at += extra + 1;
  }
  return {};
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Hex(uint32_t value, int digits) {
  std::string out(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    out[static_cast<size_t>(i)] = "0123456789ABCDEF"[value & 0xF];
  return out;
}

// A character as a fault quotes it: a control character by its escape, any other as it is.
std::string Shown(char32_t cp) {
  if (cp == kEnd) return "";
  static constexpr const char* kNamed[] = {"\\b", "\\t", "\\n", "\\u000B", "\\f", "\\r"};
  if (cp >= 0x08 && cp <= 0x0D) return kNamed[cp - 0x08];
  if (IsControl(cp)) return "\\u" + Hex(cp, 4);
  std::string out;
  AppendUtf8(out, cp);
  return out;
}

// A character as a fault names one it cannot print: past ASCII by its code point.
std::string Escaped(char32_t cp) {
  if (cp <= 0x7F) return Shown(cp);
  return (cp > 0xFFFF ? "\\U" : "\\u") + Hex(cp, cp > 0xFFFF ? 8 : 4);
}

std::string Number(uint64_t value) {
  std::string out;
  do out.insert(out.begin(), static_cast<char>('0' + value % 10));
  while ((value /= 10) != 0);
  return out;
}

// Tab and space, and the Unicode spaces that TOML does not take for them.
bool IsBlank(char32_t c) {
  return c == ' ' || c == kTab || c == 0xA0 || c == 0x1680 || c == 0x180E ||
         (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F || c == 0x2060 || c == 0x3000 ||
         c == 0xFEFF;
}

// What a fault calls a value that is already there.
const char* KindName(const TomlNode& node) {
  switch (node.kind) {
    case TomlNode::Kind::kString:
      return "string";
    case TomlNode::Kind::kBoolean:
      return "boolean";
    case TomlNode::Kind::kInteger:
      return "integer";
    case TomlNode::Kind::kFloat:
      return "floating-point";
    case TomlNode::Kind::kDate:
      return "date";
    case TomlNode::Kind::kTime:
      return "time";
    case TomlNode::Kind::kDateTime:
      return "date-time";
    case TomlNode::Kind::kArray:
      return "array";
    case TomlNode::Kind::kTable:
      break;
  }
  return "table";
}

void Parser::FailAt(FilePlace place, std::string_view what) {
  fault_ =
      TomlFault{place, "Error while parsing " + std::string(scope_) + ": " + std::string(what)};
  throw Stop{};
}

void Parser::Saw(std::string_view expected, bool escaped) {
  Fail("expected " + std::string(expected) + ", saw '" + (escaped ? Escaped(cp_) : Shown(cp_)) +
       "'");
}

}  // namespace boardfile::toml_parse
