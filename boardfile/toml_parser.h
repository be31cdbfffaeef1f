// The TOML parser's state, shared by the files that hold its parts (toml_tree.cpp for the
// reading of code points and the document's walk, toml_values.cpp, toml_strings.cpp,
// toml_numbers.cpp, toml_floats.cpp, toml_dates.cpp, toml_faults.cpp): the text, the
// character it has reached, the table it fills and the first fault. Private to the parser.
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

// Where the text stops being UTF-8: the first byte of the broken character, and the byte that
// breaks it (kNowhere when the text ends inside the character).
struct BadUtf8 {
  size_t start = kNowhere;
  size_t breaks = kNowhere;
};
BadUtf8 FindBadUtf8(std::string_view text, size_t from);
void AppendUtf8(std::string& out, char32_t cp);
std::string Hex(uint32_t value, int digits);
std::string Shown(char32_t cp);
std::string Escaped(char32_t cp);
const char* KindName(const TomlNode& node);
std::string Number(uint64_t value);

inline bool IsBare(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}
inline bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
inline bool IsHex(char32_t c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool IsControl(char32_t c) { return c <= 0x1F || c == 0x7F; }
inline bool IsNonTabControl(char32_t c) { return IsControl(c) && c != kTab; }
bool IsBlank(char32_t c);  // TOML's tab and space, and the other Unicode spaces it refuses
inline bool IsLineBreakish(char32_t c) { return c >= 0x0A && c <= 0x0D; }
inline bool IsWhitespace(char32_t c) {
  return IsBlank(c) || IsLineBreakish(c) || c == 0x85 || c == 0x2028 || c == 0x2029;
}
inline bool IsTerminator(char32_t c) {
  return IsWhitespace(c) || c == ']' || c == '}' || c == ',' || c == '#';
}

class Parser {
 public:
  Parser(std::string_view text, TomlNode& root) : text_(text), root_(root) {}

  std::optional<TomlFault> Run();

 private:
  struct Stop {};  // thrown at the first fault, caught by Run
  // The scope a fault names, for as long as the part that set it runs.
  struct Scope {
    Scope(Parser& parser, const char* name) : p(parser), outer(parser.scope_) { p.scope_ = name; }
    ~Scope() { p.scope_ = outer; }
    Parser& p;
    const char* outer;
  };
  // A place to come back to, for a value read ahead to tell its kind.
  struct Mark {
    size_t at;
    FilePlace place;
    char32_t cp;
  };

  // Reading (toml_tree.cpp).
  bool Eof() const { return cp_ == kEnd; }
  void Load();
  void Advance();
  void AdvanceNotEof() {
    Advance();
    if (Eof()) Fail("encountered end-of-file");
  }
  Mark Here() const { return {at_, place_, cp_}; }
  void Back(const Mark& mark) {
    at_ = mark.at;
    place_ = mark.place;
    cp_ = mark.cp;
    prev_ = place_;
  }
  FilePlace Position(uint32_t pastEnd = 1) const {
    return Eof() ? FilePlace{prev_.line, prev_.column + pastEnd} : place_;
  }
  [[noreturn]] void Fail(std::string_view what) { FailAt(Position(), what); }
  [[noreturn]] void FailAt(FilePlace place, std::string_view what);
  // "expected EXPECTED, saw 'C'", C the current character (escaped: by its code point).
  [[noreturn]] void Saw(std::string_view expected, bool escaped = false);
  void FailIfEof() {
    if (Eof()) Fail("encountered end-of-file");
  }
  void Record() {
    recording_ = true;
    recorded_.clear();
    AppendUtf8(recorded_, cp_);
  }

  // The document's walk (toml_tree.cpp).
  bool Blanks();
  bool LineBreak();
  bool Comment();
  void Document();
  void Key();
  TomlNode* Header();
  static TomlNode& Add(TomlNode& table, const std::string& key, TomlNode::Kind kind,
                       TomlNode::Origin origin, FilePlace place);
  void KeyValue(TomlNode* table);

  // Values (toml_values.cpp).
  void Value(TomlNode& value);
  bool KnownPrefix(TomlNode& value);
  void Boolean(TomlNode& value);
  void InfOrNan(TomlNode& value);
  void Word(const char* word);
  void Array(TomlNode& value);
  void InlineTable(TomlNode& value);

  // Numbers (toml_numbers.cpp, toml_floats.cpp), dates and times (toml_dates.cpp).
  void Scanned(TomlNode& value);
  void Float();
  bool Underscore(char32_t& prev, bool afterDigit, bool beforeDigit);
  bool TooLarge(size_t from) const;
  std::string Unscored(size_t from) const;
  void HexFloat();
  void Integer(int base);
  uint32_t Digits(size_t count, const char* what, uint32_t low = 0, uint32_t high = 9999,
                  std::string_view range = {});
  void Expected(const char* quoted);
  void Date(bool partOfDateTime);
  void Time(bool partOfDateTime);
  void DateTime();
  void Terminated();
  // The web page's stand-in for floats, dates and times (toml_left_out.cpp).
  [[noreturn]] void LeftOut();

  // Strings (toml_strings.cpp).
  bool String(std::string& out);
  void BasicString(std::string& out, bool multiLine);
  void Escape(std::string& out, bool multiLine, bool& skipping);
  void LiteralString(std::string& out, bool multiLine);
  void Open(bool multiLine);
  bool Closing(std::string& out, char quote);

  std::string_view text_;
  TomlNode& root_;
  size_t at_ = 0;       // the current code point's first byte
  char32_t cp_ = kEnd;  // the current code point
  FilePlace place_;     // where it stands
  FilePlace prev_;      // where the one before it stood
  const char* scope_ = "";
  bool recording_ = false;
  std::string recorded_;  // a word as read, for the faults that quote it
  // The parts of the last key read, with where each began, and the key as written (without
  // the blanks around its dots) for the faults that name it.
  std::vector<std::string> keyParts_;
  std::string keyText_;
  std::vector<FilePlace> keyStarts_;
  BadUtf8 bad_;
  size_t badBlock_ = kNowhere;  // the first byte of the block the broken character fails in
  std::optional<TomlFault> fault_;
};

}  // namespace boardfile::toml_parse
