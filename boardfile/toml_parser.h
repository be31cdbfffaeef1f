// The TOML parser's state, shared by the files that hold its parts (toml_tree.cpp for the
// document's walk, toml_values.cpp, toml_strings.cpp, toml_numbers.cpp, toml_faults.cpp): the
// text, the place it has reached, the table it fills and the first fault. Private to the parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boardfile/parsed_nodes.h"
#include "boardfile/toml_tree.h"

namespace boardfile::toml_parse {

constexpr char32_t kEnd = 0xFFFFFFFF;  // past the last character
constexpr size_t kNowhere = std::string_view::npos;
constexpr char32_t kTab = 0x09;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

size_t FirstBadUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t cp);
std::string Hex(uint32_t value, int digits);
std::string Shown(char32_t cp);
const char* KindName(const TomlNode& node);

inline bool IsBare(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

inline bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

class Parser {
 public:
  Parser(std::string_view text, TomlNode& root) : text_(text), root_(root) {}

  std::optional<TomlFault> Run();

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
  bool FailAt(FilePlace place, std::string_view scope, const std::string& what);
  bool Saw(std::string_view scope, const std::string& expected);

  void Blanks() {
    while (Peek() == ' ' || Peek() == kTab) Step();
  }
  bool AtLineEnd() const { return Peek() == '\n' || Peek() == kEnd || At("\r\n"); }

  // The document's walk (toml_tree.cpp).
  bool Comment();
  bool LineEnd(std::string_view scope);
  bool Document();
  bool Key(std::vector<std::string>& parts, std::string_view scope);
  bool Header();
  static TomlNode& Add(TomlNode& table, const std::string& key, TomlNode::Kind kind,
                       TomlNode::Origin origin, FilePlace place);
  bool KeyValue(TomlNode& table, std::string_view scope);

  // Values (toml_values.cpp).
  bool Value(TomlNode& value);
  bool Terminated() const;
  bool Boolean(TomlNode& value);
  bool Float(TomlNode& value, std::string_view word);
  bool Word(std::string_view word, std::string_view scope);
  bool ArrayBlanks();
  bool Array(TomlNode& value);
  bool InlineTable(TomlNode& value);

  // Numbers, dates and times (toml_numbers.cpp).
  bool Number(TomlNode& value);
  static bool Digits(std::string_view s, bool (*digit)(char), bool underscores);
  static std::optional<TomlNode::Kind> NumberKind(std::string_view token);

  // Strings (toml_strings.cpp).
  bool ControlInString(char32_t c, std::string_view scope);
  void DropFirstLineBreak();
  bool OpenString(TomlNode& value, const char* three);
  void CloseMultiLine(char quote, std::string& out);
  bool BasicString(TomlNode& value);
  bool Escape(std::string& out, bool multiLine);
  bool LiteralString(TomlNode& value);

  std::string_view text_;
  TomlNode& root_;
  TomlNode* current_ = nullptr;  // the table key-value pairs go into: the last header's
  size_t at_ = 0;
  FilePlace place_;
  std::optional<TomlFault> fault_;
  size_t faultAt_ = kNowhere;
};

}  // namespace boardfile::toml_parse
