// The TOML parser of board files (toml_tree.h): one pass over the text, a code point at a time.
// This part walks the document: its lines, comments, table headers and dotted keys, and the
// tables they make or extend.
#include "boardfile/toml_parser.h"

namespace boardfile {

const TomlNode* TomlNode::Find(std::string_view key) const {
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return &items[i];
  return nullptr;
}

TomlNode* TomlNode::Find(std::string_view key) {
  return const_cast<TomlNode*>(static_cast<const TomlNode&>(*this).Find(key));
}

}  // namespace boardfile

namespace boardfile::toml_parse {

std::optional<TomlFault> Parser::Run() {
  // A byte-order mark is no part of the text.
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
  const size_t bad = FirstBadUtf8(text_);
  root_ = TomlNode{};
  root_.origin = TomlNode::Origin::kHeader;
  current_ = &root_;
  const bool parsed = Document();
  if (bad != kNowhere && (parsed || bad <= faultAt_)) {
    FilePlace place;
    for (size_t i = 0; i < bad; ++i) place = Past(place, static_cast<unsigned char>(text_[i]));
    // The place is that of the last well-formed character before it.
    if (place.column > 1) --place.column;
    return TomlFault{place, "Encountered invalid utf-8 sequence"};
  }
  return fault_;
}

// A comment from its '#' to the end of its line, without the line break.
bool Parser::Comment() {
  Step();
  for (char32_t c = Peek(); c != kEnd && c != '\n'; c = Peek()) {
    if (c == '\r' && At("\r\n")) break;
    if ((c < 0x20 && c != kTab) || c == 0x7F)
      return Fail("comment",
                  "control characters other than TAB (U+0009) are explicitly prohibited in "
                  "comments");
    Step();
  }
  return true;
}

// Blanks, a comment, and the end of the line (or of the file) after a key's value or a header.
bool Parser::LineEnd(std::string_view scope) {
  Blanks();
  if (Peek() == '#' && !Comment()) return false;
  if (Peek() == kEnd) return true;
  if (Take('\n')) return true;
  if (At("\r\n")) {
    Step();
    Step();
    return true;
  }
  return Saw(scope, "a comment or whitespace");
}

bool Parser::Document() {
  for (;;) {
    Blanks();
    const char32_t c = Peek();
    if (c == kEnd) return true;
    if (c == '\n' || At("\r\n")) {
      Step();
      if (c != '\n') Step();
    } else if (c == '#') {
      if (!Comment()) return false;
    } else if (c == '[') {
      if (!Header()) return false;
    } else if (IsBare(c) || c == '"' || c == '\'') {
      if (!KeyValue(*current_, "key-value pair") || !LineEnd("key-value pair")) return false;
    } else {
      return Saw("root table", "keys, tables, whitespace or comments");
    }
  }
}

// A key's parts, dotted: bare, "basic" or 'literal'.
bool Parser::Key(std::vector<std::string>& parts, std::string_view scope) {
  for (;;) {
    Blanks();
    std::string part;
    const char32_t c = Peek();
    if (c == '"' || c == '\'') {
      if (At(c == '"' ? "\"\"\"" : "'''"))
        return Fail(scope, std::string("multi-line strings are prohibited in ") +
                               (parts.empty() ? "" : "dotted ") + "keys");
      TomlNode quoted;
      if (!(c == '"' ? BasicString(quoted) : LiteralString(quoted))) return false;
      part = std::move(quoted.text);
    } else if (IsBare(c)) {
      while (IsBare(Peek())) {
        part += static_cast<char>(Peek());
        Step();
      }
    } else {
      return Saw(scope, "bare key starting character or string delimiter");
    }
    parts.push_back(std::move(part));
    Blanks();
    if (!Take('.')) return true;
  }
}

bool Parser::Header() {
  const FilePlace start = place_;
  Step();
  const bool arrayOfTables = Take('[');
  std::vector<std::string> parts;
  if (!Key(parts, "table header")) return false;
  if (!Take(']')) return Saw("table header", "']'");
  if (arrayOfTables && !Take(']')) return Saw("table header", "']'");
  TomlNode* table = &root_;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    TomlNode* next = table->Find(parts[i]);
    if (next == nullptr) {
      next = &Add(*table, parts[i], TomlNode::Kind::kTable, TomlNode::Origin::kImplicit, start);
    } else if (next->IsArray() && next->origin == TomlNode::Origin::kArrayOfTables) {
      next = &next->items.back();
    } else if (!next->IsTable() || next->origin == TomlNode::Origin::kValue) {
      return FailAt(
          start, "table header",
          "cannot redefine existing " + std::string(KindName(*next)) + " '" + parts[i] + "'");
    }
    table = next;
  }
  const std::string& last = parts.back();
  TomlNode* found = table->Find(last);
  if (arrayOfTables) {
    if (found == nullptr) {
      found = &Add(*table, last, TomlNode::Kind::kArray, TomlNode::Origin::kArrayOfTables, start);
    } else if (!found->IsArray() || found->origin != TomlNode::Origin::kArrayOfTables) {
      return FailAt(start, "table header",
                    "cannot redefine existing " + std::string(KindName(*found)) + " '" + last +
                        "' as array-of-tables");
    }
    found->items.emplace_back();
    TomlNode& item = found->items.back();
    item.origin = TomlNode::Origin::kHeader;
    item.place = start;
    current_ = &item;
  } else {
    if (found == nullptr) {
      found = &Add(*table, last, TomlNode::Kind::kTable, TomlNode::Origin::kHeader, start);
    } else if (found->IsTable() && found->origin == TomlNode::Origin::kImplicit) {
      found->origin = TomlNode::Origin::kHeader;
    } else {
      return FailAt(
          start, "table header",
          "cannot redefine existing " + std::string(KindName(*found)) + " '" + last + "'");
    }
    current_ = found;
  }
  return LineEnd("table header");
}

TomlNode& Parser::Add(TomlNode& table, const std::string& key, TomlNode::Kind kind,
                      TomlNode::Origin origin, FilePlace place) {
  table.keys.push_back(key);
  table.items.emplace_back();
  TomlNode& node = table.items.back();
  node.kind = kind;
  node.origin = origin;
  node.place = place;
  return node;
}

// key = value, into table; dotted keys make or extend the tables they name.
bool Parser::KeyValue(TomlNode& table, std::string_view scope) {
  const FilePlace start = place_;
  std::vector<std::string> parts;
  if (!Key(parts, scope)) return false;
  if (!Take('=')) return Saw(scope, "'='");
  Blanks();
  if (Peek() == kEnd) return Fail(scope, "encountered end-of-file");
  if (Terminated()) return Saw(scope, "value");
  TomlNode value;
  if (!Value(value)) return false;
  TomlNode* into = &table;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    TomlNode* next = into->Find(parts[i]);
    if (next == nullptr) {
      next = &Add(*into, parts[i], TomlNode::Kind::kTable, TomlNode::Origin::kDotted, start);
    } else if (!next->IsTable() || next->origin != TomlNode::Origin::kDotted) {
      return FailAt(
          start, scope,
          "cannot redefine existing " + std::string(KindName(*next)) + " as dotted key-value pair");
    }
    into = next;
  }
  if (const TomlNode* there = into->Find(parts.back()))
    return FailAt(
        value.place, scope,
        "cannot redefine existing " + std::string(KindName(*there)) + " '" + parts.back() + "'");
  into->keys.push_back(parts.back());
  into->items.push_back(std::move(value));
  return true;
}

}  // namespace boardfile::toml_parse

namespace boardfile {

std::optional<TomlFault> ParseToml(std::string_view text, TomlNode& root) {
  return toml_parse::Parser(text, root).Run();
}

}  // namespace boardfile
