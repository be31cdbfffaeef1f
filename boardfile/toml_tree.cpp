// The TOML parser of board files (toml_tree.h): one pass over the text, a code point at a time,
// each fault worded as the board tool has always worded it, at the character that shows it.
#include "boardfile/toml_tree.h"

#include "boardfile/parsed_nodes.h"

namespace boardfile {

const TomlNode* TomlNode::Find(std::string_view key) const {
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return &items[i];
  return nullptr;
}

TomlNode* TomlNode::Find(std::string_view key) {
  return const_cast<TomlNode*>(static_cast<const TomlNode&>(*this).Find(key));
}

namespace {

constexpr char32_t kEnd = 0xFFFFFFFF;  // past the last character
constexpr size_t kNowhere = std::string_view::npos;
constexpr char32_t kTab = 0x09;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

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

bool IsBare(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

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

class Parser {
 public:
  Parser(std::string_view text, TomlNode& root) : text_(text), root_(root) {}

  std::optional<TomlFault> Run() {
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

 private:
  static FilePlace Past(FilePlace place, unsigned char byte) {
    if (byte == '\n') return {place.line + 1, 1};
    if ((byte & 0xC0) != 0x80) ++place.column;
    return place;
  }

  char32_t Peek() const {
    if (at_ >= text_.size()) return kEnd;
    size_t at = at_;
    return DecodeUtf8(text_, at);
  }
  bool At(std::string_view s) const { return text_.substr(at_, s.size()) == s; }
  void Step() {
    if (at_ >= text_.size()) return;
    if (text_[at_] == '\n') {
      ++place_.line;
      place_.column = 1;
      ++at_;
      return;
    }
    DecodeUtf8(text_, at_);
    ++place_.column;
  }
  bool Take(char32_t c) {
    if (Peek() != c) return false;
    Step();
    return true;
  }

  bool Fail(std::string_view scope, const std::string& what) { return FailAt(place_, scope, what); }
  bool FailAt(FilePlace place, std::string_view scope, const std::string& what) {
    if (!fault_) {
      fault_ = TomlFault{place, "Error while parsing " + std::string(scope) + ": " + what};
      faultAt_ = at_;
    }
    return false;
  }
  bool Saw(std::string_view scope, const std::string& expected) {
    return Fail(scope, "expected " + expected + ", saw '" + Shown(Peek()) + "'");
  }

  void Blanks() {
    while (Peek() == ' ' || Peek() == kTab) Step();
  }
  bool AtLineEnd() const { return Peek() == '\n' || Peek() == kEnd || At("\r\n"); }

  // A comment from its '#' to the end of its line, without the line break.
  bool Comment() {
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
  bool LineEnd(std::string_view scope) {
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

  bool Document() {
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
  bool Key(std::vector<std::string>& parts, std::string_view scope) {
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

  bool Header() {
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

  static TomlNode& Add(TomlNode& table, const std::string& key, TomlNode::Kind kind,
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
  bool KeyValue(TomlNode& table, std::string_view scope) {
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
        return FailAt(start, scope,
                      "cannot redefine existing " + std::string(KindName(*next)) +
                          " as dotted key-value pair");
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

  bool Value(TomlNode& value) {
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
  bool Terminated() const {
    const char32_t c = Peek();
    return c == kEnd || c == ' ' || c == kTab || c == '\n' || c == '\r' || c == ',' || c == ']' ||
           c == '}' || c == '#';
  }

  bool Boolean(TomlNode& value) {
    const bool isTrue = Peek() == 't';
    if (!Word(isTrue ? "true" : "false", "boolean")) return false;
    value.kind = TomlNode::Kind::kBoolean;
    value.flag = isTrue;
    return true;
  }

  // inf or nan, unsigned.
  bool Float(TomlNode& value, std::string_view word) {
    value.kind = TomlNode::Kind::kFloat;
    value.text = word;
    return Word(word, "floating-point");
  }

  // A value of one spelling, and what may follow it.
  bool Word(std::string_view word, std::string_view scope) {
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

  // An integer, float, date or time: its characters, checked for the shape of one.
  bool Number(TomlNode& value) {
    std::string token;
    const auto takeRun = [&] {
      for (char32_t c = Peek(); IsBare(c) || c == '+' || c == '.' || c == ':'; c = Peek()) {
        token += static_cast<char>(c);
        Step();
      }
    };
    takeRun();
    // A date and a time may stand apart by one blank: 1979-05-27 07:32:00.
    if (token.size() == 10 && token[4] == '-' && Peek() == ' ' && at_ + 1 < text_.size() &&
        IsDigit(static_cast<unsigned char>(text_[at_ + 1]))) {
      token += ' ';
      Step();
      takeRun();
    }
    value.text = token;
    const std::optional<TomlNode::Kind> kind = NumberKind(token);
    if (!kind) return FailAt(value.place, "value", "could not determine value type");
    value.kind = *kind;
    if (!Terminated()) return Saw("value", "value-terminator");
    return true;
  }

  static bool Digits(std::string_view s, bool (*digit)(char), bool underscores) {
    if (s.empty() || !digit(s.front()) || !digit(s.back())) return false;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '_' && underscores && digit(s[i + 1]) && digit(s[i - 1])) continue;
      if (!digit(s[i])) return false;
    }
    return true;
  }

  static std::optional<TomlNode::Kind> NumberKind(std::string_view token) {
    const auto dec = +[](char c) { return c >= '0' && c <= '9'; };
    const auto hex = +[](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    const auto oct = +[](char c) { return c >= '0' && c <= '7'; };
    const auto bin = +[](char c) { return c == '0' || c == '1'; };
    // A date, a time or both: digits and the separators of one, in RFC 3339's shape.
    if ((token.size() >= 8 && token[2] == ':') ||
        (token.size() >= 10 && token[4] == '-' && dec(token[0]) && token[7] == '-')) {
      for (const char c : token)
        if (!dec(c) && std::string_view("-:.TtZz+ ").find(c) == std::string_view::npos)
          return std::nullopt;
      return TomlNode::Kind::kDate;
    }
    if (token.substr(0, 2) == "0x") {
      if (!Digits(token.substr(2), hex, true)) return std::nullopt;
      return TomlNode::Kind::kInteger;
    }
    if (token.substr(0, 2) == "0o") {
      if (!Digits(token.substr(2), oct, true)) return std::nullopt;
      return TomlNode::Kind::kInteger;
    }
    if (token.substr(0, 2) == "0b") {
      if (!Digits(token.substr(2), bin, true)) return std::nullopt;
      return TomlNode::Kind::kInteger;
    }
    std::string_view rest = token;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) rest.remove_prefix(1);
    if (rest == "inf" || rest == "nan") return TomlNode::Kind::kFloat;
    const size_t e = rest.find_first_of("eE");
    std::string_view mantissa = rest.substr(0, e);
    const size_t dot = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, dot);
    if (!Digits(whole, dec, true) || (whole.size() > 1 && whole[0] == '0')) return std::nullopt;
    if (dot != std::string_view::npos && !Digits(mantissa.substr(dot + 1), dec, true))
      return std::nullopt;
    if (e != std::string_view::npos) {
      std::string_view exponent = rest.substr(e + 1);
      if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
        exponent.remove_prefix(1);
      if (!Digits(exponent, dec, true)) return std::nullopt;
    }
    return dot == std::string_view::npos && e == std::string_view::npos ? TomlNode::Kind::kInteger
                                                                        : TomlNode::Kind::kFloat;
  }

  // Blanks, line breaks and comments between an array's items.
  bool ArrayBlanks() {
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

  bool Array(TomlNode& value) {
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

  bool InlineTable(TomlNode& value) {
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

  bool ControlInString(char32_t c, std::string_view scope) {
    if ((c < 0x20 && c != kTab) || c == 0x7F)
      return Fail(scope, std::string(scope == "string" ? "unescaped " : "") +
                             "control characters other than TAB (U+0009) are explicitly "
                             "prohibited");
    return true;
  }

  // The line break right after a multi-line string's opening quotes is no part of it.
  void DropFirstLineBreak() {
    if (Peek() == '\n')
      Step();
    else if (At("\r\n")) {
      Step();
      Step();
    }
  }

  // Opens a string at its quote, or at the three of a multi-line one, whose first line break
  // is dropped; true for a multi-line one.
  bool OpenString(TomlNode& value, const char* three) {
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
  void CloseMultiLine(char quote, std::string& out) {
    size_t run = 0;
    while (at_ + run < text_.size() && text_[at_ + run] == quote && run < 5) ++run;
    for (size_t i = 0; i < run; ++i) Step();
    out.append(run - 3, quote);
  }

  bool BasicString(TomlNode& value) {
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

  bool Escape(std::string& out, bool multiLine) {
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

  bool LiteralString(TomlNode& value) {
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

  std::string_view text_;
  TomlNode& root_;
  TomlNode* current_ = nullptr;  // the table key-value pairs go into: the last header's
  size_t at_ = 0;
  FilePlace place_;
  std::optional<TomlFault> fault_;
  size_t faultAt_ = kNowhere;
};

}  // namespace

std::optional<TomlFault> ParseToml(std::string_view text, TomlNode& root) {
  return Parser(text, root).Run();
}

}  // namespace boardfile
