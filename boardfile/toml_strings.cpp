// The TOML parser's four kinds of string: basic and literal, on one line or many, with the
// escapes of a basic one and the control characters none may hold.
#include "boardfile/toml_parser.h"

namespace boardfile::toml_parse {

// A string of any kind into out; true for a multi-line one. Its first three characters tell
// which: a single-line string is read again from its quote.
bool Parser::String(std::string& out) {
  Scope scope(*this, "string");
  const Mark quote = Here();
  const char32_t first = cp_;
  AdvanceNotEof();
  const char32_t second = cp_;
  Advance();
  if (Eof()) {
    if (second != first) Fail("encountered end-of-file");
    return false;
  }
  const bool multiLine = first == second && second == cp_;
  if (!multiLine) Back(quote);
  if (first == '\'')
    LiteralString(out, multiLine);
  else
    BasicString(out, multiLine);
  return multiLine;
}

// At a quote in a multi-line string: up to five in a row, of which three close it; false when
// there were fewer than three.
bool Parser::Closing(std::string& out, char quote) {
  size_t run = 1;
  for (size_t ahead = 0; ahead < 4; ++ahead) {
    Advance();
    if (Eof() || cp_ != static_cast<char32_t>(quote)) break;
    ++run;
  }
  out.append(run == 3 ? 0 : run > 3 ? run - 3 : run, quote);
  if (run == 5) Advance();
  return run >= 3;
}

// Past the opening quote, and the line break right after a multi-line string's three.
void Parser::Open(bool multiLine) {
  AdvanceNotEof();
  if (multiLine) {
    LineBreak();
    FailIfEof();
  }
}

void Parser::BasicString(std::string& out, bool multiLine) {
  Scope scope(*this, "string");
  Open(multiLine);
  bool skipping = false;  // after a line-ending backslash: blanks and line breaks are dropped
  while (!Eof()) {
    if (cp_ == '"') {
      if (!multiLine) {
        Advance();
        return;
      }
      if (Closing(out, '"')) return;
      skipping = false;
      continue;
    }
    if (cp_ == '\\') {
      AdvanceNotEof();
      skipping = false;
      Escape(out, multiLine, skipping);
      continue;
    }
    if (multiLine && IsLineBreakish(cp_)) {
      LineBreak();
      if (!skipping) out += '\n';
      continue;
    }
    if (IsNonTabControl(cp_))
      Fail("unescaped control characters other than TAB (U+0009) are explicitly prohibited");
    if (!multiLine || !skipping || !IsBlank(cp_)) {
      skipping = false;
      AppendUtf8(out, cp_);
    }
    Advance();
  }
  Fail("encountered end-of-file");
}

// The escape after a backslash.
void Parser::Escape(std::string& out, bool multiLine, bool& skipping) {
  if (multiLine && IsWhitespace(cp_)) {
    Blanks();
    if (!LineBreak())
      Fail("line-ending backslashes must be the last non-whitespace character on the line");
    skipping = true;
    return;
  }
  static constexpr char kSimple[] = "b\bt\tn\nf\fr\r\"\"\\\\";
  for (size_t i = 0; i + 1 < sizeof kSimple; i += 2) {
    if (cp_ == static_cast<char32_t>(kSimple[i])) {
      out += kSimple[i + 1];
      AdvanceNotEof();
      return;
    }
  }
  if (cp_ == 'e' || cp_ == 'x')
    Fail(std::string("escape sequence '\\") + static_cast<char>(cp_) +
         "' is not supported in TOML 1.0.0 and earlier");
  if (cp_ != 'u' && cp_ != 'U') Fail("unknown escape sequence '\\" + Shown(cp_) + "'");
  Scope scope(*this, "unicode scalar sequence");
  const int digits = cp_ == 'u' ? 4 : 8;
  AdvanceNotEof();
  uint32_t value = 0;
  for (int i = 0; i < digits; ++i) {
    FailIfEof();
    if (!IsHex(cp_)) Saw("hex digit");
    value = value * 16 + static_cast<uint32_t>(IsDigit(cp_) ? cp_ - '0' : (cp_ | 0x20) - 'a' + 10);
    Advance();
  }
  if (value >= kFirstSurrogate && value <= kLastSurrogate)
    Fail("unicode surrogates (U+D800 - U+DFFF) are explicitly prohibited");
  if (value > kLastCodePoint) Fail("values greater than U+10FFFF are invalid");
  AppendUtf8(out, value);
}

void Parser::LiteralString(std::string& out, bool multiLine) {
  Scope scope(*this, "literal string");
  Open(multiLine);
  while (!Eof()) {
    if (cp_ == '\'') {
      if (!multiLine) {
        Advance();
        return;
      }
      if (Closing(out, '\'')) return;
      continue;
    }
    if (multiLine && IsLineBreakish(cp_)) {
      LineBreak();
      out += '\n';
      continue;
    }
    if (IsNonTabControl(cp_))
      Fail("control characters other than TAB (U+0009) are explicitly prohibited");
    AppendUtf8(out, cp_);
    Advance();
  }
  Fail("encountered end-of-file");
}

}  // namespace boardfile::toml_parse
