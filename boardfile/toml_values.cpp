// The TOML parser's values other than strings and numbers: how a value's kind is told from its
// first character, booleans, inf and nan, arrays and inline tables.
#include "boardfile/toml_parser.h"

namespace boardfile::toml_parse {

void Parser::Value(TomlNode& value) {
  Scope scope(*this, "value");
  value.place = place_;
  value.origin = TomlNode::Origin::kValue;
  if (IsControl(cp_)) Fail("unexpected control character");
  if (cp_ == '_') Fail("values may not begin with underscores");
  if (!KnownPrefix(value)) Scanned(value);
}

// A value whose first character tells its kind; false for a number, date or time.
bool Parser::KnownPrefix(TomlNode& value) {
  const char32_t c = cp_;
  const char32_t upper = c & ~0x20u;
  if (c == '[') {
    Array(value);
  } else if (c == '{') {
    InlineTable(value);
  } else if (c == '.') {
    value.kind = TomlNode::Kind::kFloat;
    Float();
  } else if (c == '"' || c == '\'') {
    value.kind = TomlNode::Kind::kString;
    String(value.text);
  } else if (upper == 'F' || upper == 'T') {
    Boolean(value);
  } else if (upper == 'I' || upper == 'N') {
    InfOrNan(value);
  } else {
    return false;
  }
  return true;
}

// A word (true, false, inf, nan) after its first character was recorded, and what may follow
// it.
void Parser::Word(const char* word) {
  for (const char* w = word; *w != 0; ++w) {
    FailIfEof();
    if (cp_ != static_cast<char32_t>(*w))
      Fail("expected '" + std::string(word) + "', saw '" + recorded_ + "'");
    Advance();
  }
  recording_ = false;
  Terminated();
}

void Parser::Boolean(TomlNode& value) {
  Scope scope(*this, "boolean");
  Record();
  value.kind = TomlNode::Kind::kBoolean;
  value.flag = cp_ == 't' || cp_ == 'T';
  Word(value.flag ? "true" : "false");
}

// inf or nan, signed or not.
void Parser::InfOrNan(TomlNode& value) {
  Scope scope(*this, "floating-point");
  Record();
  if (cp_ == '+' || cp_ == '-') AdvanceNotEof();
  value.kind = TomlNode::Kind::kFloat;
  Word(cp_ == 'i' || cp_ == 'I' ? "inf" : "nan");
}

void Parser::Array(TomlNode& value) {
  Scope scope(*this, "array");
  value.kind = TomlNode::Kind::kArray;
  AdvanceNotEof();
  bool afterValue = false;
  for (;;) {
    while (Blanks() || LineBreak() || Comment()) {
    }
    FailIfEof();
    if (cp_ == ',') {
      if (!afterValue) Fail("expected value or closing ']', saw comma");
      afterValue = false;
      AdvanceNotEof();
    } else if (cp_ == ']') {
      Advance();
      return;
    } else {
      if (afterValue) Saw("comma or closing ']'");
      afterValue = true;
      value.items.emplace_back();
      Value(value.items.back());
    }
  }
}

void Parser::InlineTable(TomlNode& value) {
  Scope scope(*this, "inline table");
  value.kind = TomlNode::Kind::kTable;
  AdvanceNotEof();
  enum class Last { kNothing, kComma, kPair } last = Last::kNothing;
  for (;;) {
    while (Blanks()) {
    }
    FailIfEof();
    if (cp_ == ',') {
      if (last != Last::kPair) Fail("expected key-value pair or closing '}', saw comma");
      last = Last::kComma;
      AdvanceNotEof();
    } else if (cp_ == '}') {
      if (last == Last::kComma) Fail("expected key-value pair, saw closing '}' (dangling comma)");
      Advance();
      break;
    } else if (IsBare(cp_) || cp_ == '"' || cp_ == '\'') {
      if (last == Last::kPair) Saw("comma or closing '}'");
      last = Last::kPair;
      KeyValue(&value);
    } else {
      Saw("key or closing '}'");
    }
  }
  // Every table inside is as closed as the inline table itself.
  value.origin = TomlNode::Origin::kValue;
  for (TomlNode& item : value.items)
    if (item.IsTable()) item.origin = TomlNode::Origin::kValue;
}

}  // namespace boardfile::toml_parse
