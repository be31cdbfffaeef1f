// The TOML parser's four kinds of string: basic and literal, on one line or many, with the
// escapes of a basic one and the control characters none may hold.
#include "boardfile/toml_parser.h"

namespace boardfile::toml_parse {

bool Parser::ControlInString(char32_t c, std::string_view scope) {
  if ((c < 0x20 && c != kTab) || c == 0x7F)
    return Fail(scope, std::string(scope == "string" ? "unescaped " : "") +
                           "control characters other than TAB (U+0009) are explicitly "
                           "prohibited");
  return true;
}

// The line break right after a multi-line string's opening quotes is no part of it.
void Parser::DropFirstLineBreak() {
  if (Peek() == '\n')
    Step();
  else if (At("\r\n")) {
    Step();
    Step();
  }
}

// Opens a string at its quote, or at the three of a multi-line one, whose first line break
// is dropped; true for a multi-line one.
bool Parser::OpenString(TomlNode& value, const char* three) {
  value.kind = TomlNode::Kind::kString;
  const bool multiLine = At(three);
  Step();
  if (multiLine) {
    Step();
    Step();
    DropFirstLineBreak();
  }
  return multiLine;
}

// At the closing three quotes of a multi-line string: up to two quotes right before them
// belong to the string.
void Parser::CloseMultiLine(char quote, std::string& out) {
  size_t run = 0;
  while (at_ + run < text_.size() && text_[at_ + run] == quote && run < 5) ++run;
  for (size_t i = 0; i < run; ++i) Step();
  out.append(run - 3, quote);
}

bool Parser::BasicString(TomlNode& value) {
  const bool multiLine = OpenString(value, "\"\"\"");
  std::string& out = value.text;
  for (;;) {
    const char32_t c = Peek();
    if (c == kEnd) return Fail("string", "encountered end-of-file");
    if (c == '"') {
      if (!multiLine) {
        Step();
        return true;
      }
      if (At("\"\"\"")) {
        CloseMultiLine('"', out);
        return true;
      }
      out += '"';
      Step();
      continue;
    }
    if (c == '\\') {
      if (!Escape(out, multiLine)) return false;
      continue;
    }
    if (c == '\n' || At("\r\n")) {
      if (!multiLine) return ControlInString('\n', "string");
      if (c == '\r') Step();
      Step();
      out += '\n';
      continue;
    }
    if (!ControlInString(c, "string")) return false;
    AppendUtf8(out, c);
    Step();
  }
}

bool Parser::Escape(std::string& out, bool multiLine) {
  Step();
  const char32_t kind = Peek();
  if (multiLine && (kind == ' ' || kind == kTab || kind == '\n' || kind == '\r')) {
    // A line-ending backslash: it, the blanks and the line breaks after it are dropped.
    Blanks();
    if (!(Peek() == '\n' || At("\r\n")))
      return Fail("string", "unknown escape sequence '\\" + Shown(Peek()) + "'");
    while (Peek() == ' ' || Peek() == kTab || Peek() == '\n' || At("\r\n")) Step();
    return true;
  }
  static constexpr char kSimple[] = "b\bt\tn\nf\fr\r\"\"\\\\";
  for (size_t i = 0; i + 1 < sizeof kSimple; i += 2) {
    if (kind == static_cast<char32_t>(kSimple[i])) {
      out += kSimple[i + 1];
      Step();
      return true;
    }
  }
  if (kind == 'u' || kind == 'U') {
    const int digits = kind == 'u' ? 4 : 8;
    Step();
    char32_t cp = 0;
    for (int i = 0; i < digits; ++i) {
      const char32_t d = Peek();
      const int v = IsDigit(d)             ? static_cast<int>(d - '0')
                    : d >= 'a' && d <= 'f' ? static_cast<int>(d - 'a' + 10)
                    : d >= 'A' && d <= 'F' ? static_cast<int>(d - 'A' + 10)
                                           : -1;
      if (v < 0) {
        if (d == kEnd) return Fail("string", "encountered end-of-file");
        return Saw("string", "hexadecimal digit");
      }
      cp = (cp << 4) | static_cast<char32_t>(v);
      Step();
    }
    if (cp > kLastCodePoint || (cp >= kFirstSurrogate && cp <= kLastSurrogate))
      return Fail("string", "escape sequence '\\" + std::string(1, static_cast<char>(kind)) +
                                Hex(cp, digits) + "' is not a Unicode scalar value");
    AppendUtf8(out, cp);
    return true;
  }
  if (kind == kEnd) return Fail("string", "encountered end-of-file");
  if (kind == 'x' || kind == 'e')
    return Fail("string", std::string("escape sequence '\\") + static_cast<char>(kind) +
                              "' is not supported in TOML 1.0.0 and earlier");
  return Fail("string", "unknown escape sequence '\\" + Shown(kind) + "'");
}

bool Parser::LiteralString(TomlNode& value) {
  const bool multiLine = OpenString(value, "'''");
  std::string& out = value.text;
  for (;;) {
    const char32_t c = Peek();
    if (c == kEnd) return Fail("literal string", "encountered end-of-file");
    if (c == '\'') {
      if (!multiLine) {
        Step();
        return true;
      }
      if (At("'''")) {
        CloseMultiLine('\'', out);
        return true;
      }
    } else if (c == '\n' || At("\r\n")) {
      if (!multiLine) return ControlInString('\n', "literal string");
      if (c == '\r') Step();
      Step();
      out += '\n';
      continue;
    } else if (!ControlInString(c, "literal string")) {
      return false;
    }
    AppendUtf8(out, c);
    Step();
  }
}

}  // namespace boardfile::toml_parse
