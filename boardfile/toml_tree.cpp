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
  root_ = TomlNode{};
  root_.origin = TomlNode::Origin::kHeader;
  // A byte-order mark is no part of the text.
  const size_t first = text_.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  bad_ = FindBadUtf8(text_, first);
  // The text is decoded in blocks of 32 bytes: a broken character is found when the parser
  // first needs a character from the block it fails in, before any fault further on.
  if (bad_.start != kNowhere) {
    const size_t in = bad_.breaks != kNowhere ? bad_.breaks : text_.size() - 1;
    badBlock_ = first + (in - first) / 32 * 32;
  }
  at_ = first;
  try {
    Load();
    if (!Eof()) Document();
  } catch (const Stop&) {
  }
  return fault_;
}

// The code point at at_, or the end; a character that cannot be decoded yet is the UTF-8
// fault, at the last character of its block that was decoded (or at itself, when none was).
void Parser::Load() {
  if (at_ >= text_.size()) {
    cp_ = kEnd;
    return;
  }
  size_t next = at_;
  cp_ = DecodeUtf8(text_, next);
  if (badBlock_ == kNowhere || (at_ < bad_.start && next - 1 < badBlock_)) return;
  FilePlace place = place_;
  FilePlace last = place_;
  bool decoded = false;
  for (size_t i = at_; i < bad_.start;) {
    last = place;
    const bool lineBreak = text_[i] == '\n';
    DecodeUtf8(text_, i);
    decoded = i - 1 >= badBlock_;
    place = lineBreak ? FilePlace{place.line + 1, 1} : FilePlace{place.line, place.column + 1};
  }
  fault_ = TomlFault{decoded ? last : place,
                     bad_.breaks != kNowhere
                         ? "Encountered invalid utf-8 sequence"
                         : "Encountered EOF during incomplete utf-8 code point sequence"};
  throw Stop{};
}

void Parser::Advance() {
  if (Eof()) return;
  prev_ = place_;
  place_ = cp_ == '\n' ? FilePlace{place_.line + 1, 1} : FilePlace{place_.line, place_.column + 1};
  DecodeUtf8(text_, at_);
  Load();
  if (recording_ && !Eof()) AppendUtf8(recorded_, cp_);
}

// Tabs and spaces; true when there were any.
bool Parser::Blanks() {
  bool any = false;
  while (!Eof() && IsBlank(cp_)) {
    if (cp_ != ' ' && cp_ != kTab) Saw("space or tab", true);
    any = true;
    Advance();
  }
  return any;
}

bool Parser::LineBreak() {
  if (Eof()) return false;
  if (cp_ == 0x0B || cp_ == 0x0C)
    Fail(R"(vertical tabs '\v' and form-feeds '\f' are not legal line breaks in TOML)");
  if (cp_ == '\r') {
    Advance();
    if (Eof()) Fail("expected '\\n' after '\\r', saw EOF");
    if (cp_ != '\n') Saw("'\\n' after '\\r'", true);
  } else if (cp_ != '\n') {
    return false;
  }
  Advance();
  return true;
}

// A comment from its '#' to the end of its line, with the line break.
bool Parser::Comment() {
  if (Eof() || cp_ != '#') return false;
  Scope scope(*this, "comment");
  Advance();
  while (!Eof()) {
    if (LineBreak()) return true;
    if (IsNonTabControl(cp_))
      Fail("control characters other than TAB (U+0009) are explicitly prohibited in comments");
    Advance();
  }
  return true;
}

void Parser::Document() {
  Scope scope(*this, "root table");
  TomlNode* table = &root_;
  while (!Eof()) {
    if (Blanks() || LineBreak() || Comment()) continue;
    if (cp_ == '[') {
      table = Header();
    } else if (IsBare(cp_) || cp_ == '"' || cp_ == '\'') {
      Scope pair(*this, "key-value pair");
      KeyValue(table);
      Blanks();
      if (!Eof() && !Comment() && !LineBreak()) Saw("a comment or whitespace");
    } else {
      Saw("keys, tables, whitespace or comments");
    }
  }
}

// A key's parts, dotted: bare, "basic" or 'literal', into keyParts_.
void Parser::Key() {
  Scope scope(*this, "key");
  keyParts_.clear();
  keyStarts_.clear();
  keyText_.clear();
  for (;;) {
    keyStarts_.push_back(Position(0));
    std::string part;
    if (IsBare(cp_)) {
      while (!Eof() && IsBare(cp_)) {
        part += static_cast<char>(cp_);
        Advance();
      }
      keyText_ += part;
    } else if (cp_ == '"' || cp_ == '\'') {
      const FilePlace begin = place_;
      const size_t quote = at_;
      const bool multiLine = String(part);
      keyText_ += text_.substr(quote, at_ - quote);
      if (multiLine)
        FailAt(begin, std::string("multi-line strings are prohibited in ") +
                          (keyParts_.empty() ? "" : "dotted ") + "keys");
    } else {
      Saw("bare key starting character or string delimiter");
    }
    Blanks();
    keyParts_.push_back(std::move(part));
    if (Eof() || cp_ != '.') return;
    keyText_ += '.';
    AdvanceNotEof();
    Blanks();
    FailIfEof();
  }
}

TomlNode* Parser::Header() {
  Scope scope(*this, "table header");
  const FilePlace begin = place_;
  AdvanceNotEof();
  const bool blanks = Blanks();
  FailIfEof();
  const bool isArray = cp_ == '[';
  if (isArray) {
    if (blanks)
      Fail("[[array-of-table]] brackets must be contiguous (i.e. [ [ this ] ] is prohibited)");
    AdvanceNotEof();
    Blanks();
    FailIfEof();
  }
  if (cp_ == ']') Fail("tables with blank bare keys are explicitly prohibited");
  Key();
  Blanks();
  FailIfEof();
  for (int i = 0; i < (isArray ? 2 : 1); ++i) {
    if (i > 0) AdvanceNotEof();
    if (cp_ != ']') Saw("']'");
  }
  Advance();
  Blanks();
  if (!Eof() && !Comment() && !LineBreak()) Saw("a comment or whitespace");
  const std::string name = "'" + keyText_ + "'";
  const std::string as = std::string(" as ") + (isArray ? "array-of-tables" : "table");
  TomlNode* parent = &root_;
  for (size_t i = 0; i + 1 < keyParts_.size(); ++i) {
    TomlNode* next = parent->Find(keyParts_[i]);
    if (next == nullptr) {
      next =
          &Add(*parent, keyParts_[i], TomlNode::Kind::kTable, TomlNode::Origin::kImplicit, begin);
    } else if (next->IsTable()) {
      if (next->origin == TomlNode::Origin::kValue)
        Fail("cannot insert " + name + " into existing inline table");
    } else if (next->IsArray() && next->origin == TomlNode::Origin::kArrayOfTables) {
      next = &next->items.back();
    } else {
      Fail("cannot redefine existing " + std::string(KindName(*next)) + " " + name + as);
    }
    parent = next;
  }
  const std::string& last = keyParts_.back();
  TomlNode* found = parent->Find(last);
  if (found == nullptr) {
    found = &Add(*parent, last, isArray ? TomlNode::Kind::kArray : TomlNode::Kind::kTable,
                 isArray ? TomlNode::Origin::kArrayOfTables : TomlNode::Origin::kHeader, begin);
  } else if (!isArray && found->IsTable() && found->origin == TomlNode::Origin::kImplicit) {
    // A table named before by a longer header is defined here, unless a dotted key has put
    // a value into it.
    for (const TomlNode& child : found->items) {
      bool tables = child.IsTable() || (child.IsArray() && !child.items.empty());
      if (child.IsArray())
        for (const TomlNode& item : child.items) tables = tables && item.IsTable();
      if (!tables) FailAt(begin, "cannot redefine existing table " + name);
    }
    found->origin = TomlNode::Origin::kHeader;
    found->place = begin;
    return found;
  } else if (!isArray || !found->IsArray() || found->origin != TomlNode::Origin::kArrayOfTables) {
    if (!isArray && found->IsTable()) FailAt(begin, "cannot redefine existing table " + name);
    FailAt(begin, "cannot redefine existing " + std::string(KindName(*found)) + " " + name + as);
  }
  if (!isArray) return found;
  found->items.emplace_back();
  TomlNode& item = found->items.back();
  item.origin = TomlNode::Origin::kHeader;
  item.place = begin;
  return &item;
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
void Parser::KeyValue(TomlNode* table) {
  Scope scope(*this, "key-value pair");
  Key();
  Blanks();
  FailIfEof();
  if (cp_ != '=') Saw("'='");
  AdvanceNotEof();
  Blanks();
  FailIfEof();
  if (IsTerminator(cp_)) Saw("value");
  for (size_t i = 0; i + 1 < keyParts_.size(); ++i) {
    TomlNode* next = table->Find(keyParts_[i]);
    if (next == nullptr) {
      next = &Add(*table, keyParts_[i], TomlNode::Kind::kTable, TomlNode::Origin::kDotted,
                  keyStarts_[i]);
    } else if (!next->IsTable() || (next->origin != TomlNode::Origin::kDotted &&
                                    next->origin != TomlNode::Origin::kImplicit)) {
      FailAt(keyStarts_[i], "cannot redefine existing " + std::string(KindName(*next)) +
                                " as dotted key-value pair");
    }
    table = next;
  }
  const std::string key = keyParts_.back();
  if (const TomlNode* there = table->Find(key))
    Fail("cannot redefine existing " + std::string(KindName(*there)) + " '" + keyText_ + "'");
  TomlNode value;
  Value(value);
  table->keys.push_back(key);
  table->items.push_back(std::move(value));
}

}  // namespace boardfile::toml_parse

namespace boardfile {

std::optional<TomlFault> ParseToml(std::string_view text, TomlNode& root) {
  return toml_parse::Parser(text, root).Run();
}

}  // namespace boardfile
