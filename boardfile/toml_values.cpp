// The TOML parser's values other than strings and numbers: how a value's kind is told from its
// first character, booleans, inf and nan, arrays and inline tables.
#include "boardfile/toml_parser.h"

namespace boardfile::toml_parse {

bool Parser::Value(TomlNode& value) {
  value.place = place_;
  value.origin = TomlNode::Origin::kValue;
  const char32_t c = Peek();
  if (c == '"') return BasicString(value);
  if (c == '\'') return LiteralString(value);
  if (c == 't' || c == 'f') return Boolean(value);
  if (c == '[') return Array(value);
  if (c == '{') return InlineTable(value);
  if (c == 'i' || c == 'n') return Float(value, c == 'i' ? "inf" : "nan");
  if (IsDigit(c) || c == '+' || c == '-') return Number(value);
  if (c == '.') return Saw("floating-point", "decimal digit");
  if (c < 0x20 || c == 0x7F) return Fail("value", "unexpected control character");
  if (c == '_') return Fail("value", "values may not begin with underscores");
  return Fail("value", "could not determine value type");
}

// After a value: what may follow one.
bool Parser::Terminated() const {
  const char32_t c = Peek();
  return c == kEnd || c == ' ' || c == kTab || c == '\n' || c == '\r' || c == ',' || c == ']' ||
         c == '}' || c == '#';
}

bool Parser::Boolean(TomlNode& value) {
  const bool isTrue = Peek() == 't';
  if (!Word(isTrue ? "true" : "false", "boolean")) return false;
  value.kind = TomlNode::Kind::kBoolean;
  value.flag = isTrue;
  return true;
}

// inf or nan, unsigned.
bool Parser::Float(TomlNode& value, std::string_view word) {
  value.kind = TomlNode::Kind::kFloat;
  value.text = word;
  return Word(word, "floating-point");
}

// A value of one spelling, and what may follow it.
bool Parser::Word(std::string_view word, std::string_view scope) {
  std::string seen;
  for (const char w : word) {
    const char32_t c = Peek();
    // The character as it is, a line break too: the fault's line makes it printable.
    if (c != kEnd) AppendUtf8(seen, c);
    if (c != static_cast<char32_t>(w))
      return Fail(scope, "expected '" + std::string(word) + "', saw '" + seen + "'");
    Step();
  }
  if (!Terminated()) return Saw(scope, "value-terminator");
  return true;
}

// Blanks, line breaks and comments between an array's items.
bool Parser::ArrayBlanks() {
  for (;;) {
    Blanks();
    if (Peek() == '#') {
      if (!Comment()) return false;
    } else if (Peek() == '\n' || At("\r\n")) {
      if (Peek() == '\r') Step();
      Step();
    } else {
      return true;
    }
  }
}

bool Parser::Array(TomlNode& value) {
  value.kind = TomlNode::Kind::kArray;
  Step();
  bool afterValue = false;
  for (;;) {
    if (!ArrayBlanks()) return false;
    if (Peek() == kEnd) return Fail("array", "encountered end-of-file");
    if (Peek() == ',') {
      if (!afterValue) return Fail("array", "expected value or closing ']', saw comma");
      afterValue = false;
      Step();
    } else if (Take(']')) {
      return true;
    } else {
      if (afterValue) return Saw("array", "comma or closing ']'");
      afterValue = true;
      value.items.emplace_back();
      if (!Value(value.items.back())) return false;
    }
  }
}

bool Parser::InlineTable(TomlNode& value) {
  value.kind = TomlNode::Kind::kTable;
  Step();
  enum class Last { kNothing, kComma, kPair } last = Last::kNothing;
  for (;;) {
    Blanks();
    const char32_t c = Peek();
    if (c == kEnd) return Fail("inline table", "encountered end-of-file");
    if (c == ',') {
      if (last != Last::kPair)
        return Fail("inline table", "expected key-value pair or closing '}', saw comma");
      last = Last::kComma;
      Step();
    } else if (c == '}') {
      if (last == Last::kComma)
        return Fail("inline table", "expected key-value pair, saw closing '}' (dangling comma)");
      Step();
      break;
    } else if (IsBare(c) || c == '"' || c == '\'') {
      if (last == Last::kPair) return Saw("inline table", "comma or closing '}'");
      last = Last::kPair;
      if (!KeyValue(value, "key-value pair")) return false;
    } else {
      return Saw("inline table", "key or closing '}'");
    }
  }
  // Every table inside is as closed as the inline table itself.
  value.origin = TomlNode::Origin::kValue;
  for (TomlNode& item : value.items)
    if (item.IsTable()) item.origin = TomlNode::Origin::kValue;
  return true;
}

}  // namespace boardfile::toml_parse
