// The TOML parser's faults and the text they quote: each fault worded as the board tool has
// always worded it, at the character that shows it, with the UTF-8 check and the spelling of
// the characters a fault names.
#include "boardfile/toml_parser.h"

namespace boardfile::toml_parse {

// The offset of the first byte that starts no well-formed UTF-8 character, or kNowhere.
size_t FirstBadUtf8(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    const size_t extra = lead < 0x80   ? 0
                         : lead < 0xC2 ? 9
                         : lead < 0xE0 ? 1
                         : lead < 0xF0 ? 2
                         : lead < 0xF5 ? 3
                                       : 9;
    if (extra == 9) return at;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (size_t i = 1; i <= extra; ++i) {
      if (at + i >= text.size() || (byte(at + i) & 0xC0) != 0x80) return at;
      cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    const char32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : extra == 3 ? 0x10000 : 0;
    if (cp < least || cp > kLastCodePoint || (cp >= kFirstSurrogate && cp <= kLastSurrogate))
      return at;
    at += extra + 1;
  }
  return kNowhere;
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
  if (cp < 0x20 || cp == 0x7F) return "\\u" + Hex(cp, 4);
  std::string out;
  AppendUtf8(out, cp);
  return out;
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
      return "date-time";
    case TomlNode::Kind::kArray:
      return "array";
    case TomlNode::Kind::kTable:
      break;
  }
  return "table";
}

bool Parser::FailAt(FilePlace place, std::string_view scope, const std::string& what) {
  if (!fault_) {
    fault_ = TomlFault{place, "Error while parsing " + std::string(scope) + ": " + what};
    faultAt_ = at_;
  }
  return false;
}

bool Parser::Saw(std::string_view scope, const std::string& expected) {
  return Fail(scope, "expected " + expected + ", saw '" + Shown(Peek()) + "'");
}

}  // namespace boardfile::toml_parse
