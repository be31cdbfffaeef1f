#include "boardfile/board_file.h"

#include <toml++/toml.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "boardfile/board_shape.h"
#include "boardfile/unicode_names.h"
#include "cp437/cp437.h"

namespace boardfile {

namespace {

constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7F;
// U+0080..U+009F: the second set of control codes, which no font draws.
constexpr char32_t kFirstC1Control = 0x80;
constexpr char32_t kLastC1Control = 0x9F;

// Anything outside printable ASCII, from a parser's message or a path, as '?', so that no
// byte of the file can reach the terminal the message is printed on.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < kFirstPrintable || static_cast<unsigned char>(c) >= kDelete)
      c = '?';
  return out;
}

std::string CodePoint(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

// Unicode to code page 437 for codes 20h..FFh; the codes below are controls on a terminal
// and in the ads' texts, though the PC shows pictures for them.
const std::unordered_map<char32_t, uint8_t>& FromUnicode() {
  static const std::unordered_map<char32_t, uint8_t> table = [] {
    std::unordered_map<char32_t, uint8_t> t;
    for (unsigned code = kFirstPrintable; code <= 0xFF; ++code)
      t.emplace(cp437::Cp437ToUnicode(static_cast<uint8_t>(code)), static_cast<uint8_t>(code));
    return t;
  }();
  return table;
}

// The next code point of valid UTF-8 (the parser has checked it), moving at on.
char32_t DecodeUtf8(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  ++at;
  for (; extra > 0 && at < text.size(); --extra) cp = (cp << 6) | (byte(at++) & 0x3F);
  return cp;
}

FilePlace PlaceOf(const toml::node& node) {
  const toml::source_position begin = node.source().begin;
  return {begin.line, begin.column};
}

const toml::table& TableOf(const void* table) { return *static_cast<const toml::table*>(table); }

}  // namespace

BoardFileError::BoardFileError(const std::string& file, FilePlace where, const std::string& message)
    : std::runtime_error(Printable(file) + ":" + std::to_string(where.line) + ":" +
                         std::to_string(where.column) + ": " + Printable(message)),
      place(where) {}

struct BoardFile::Parsed {
  toml::table root;
};

BoardFile::BoardFile(std::string path, std::string text)
    : path_(std::move(path)), text_(std::move(text)), parsed_(std::make_unique<Parsed>()) {}
BoardFile::BoardFile(BoardFile&&) noexcept = default;
BoardFile::~BoardFile() = default;

void CheckBoardFileSize(size_t bytes, const std::string& path) {
  if (bytes > kMaxBoardFileBytes)
    throw BoardFileError(
        path, {}, "longer than " + std::to_string(kMaxBoardFileBytes) + " bytes: not a board file");
}

BoardFile BoardFile::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BoardFileError(path, {}, std::string("cannot be read: ") + std::strerror(errno));
  std::string text;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    CheckBoardFileSize(text.size(), path);
  }
  if (in.bad()) throw BoardFileError(path, {}, "cannot be read");
  return Parse(text, path);
}

BoardFile BoardFile::Parse(std::string_view text, const std::string& path) {
  BoardFile file(path, std::string(text));
  // The parser follows dotted keys and brackets by recursion: bound them before it runs.
  if (const std::optional<ShapeFault> fault = FindShapeFault(file.text_))
    throw BoardFileError(path, fault->place, fault->message);
  try {
    file.parsed_->root = toml::parse(file.text_, std::string_view(path));
  } catch (const toml::parse_error& e) {
    const toml::source_position begin = e.source().begin;
    throw BoardFileError(path, {begin.line, begin.column}, std::string(e.description()));
  }
  return file;
}

void BoardFile::Fail(FilePlace place, const std::string& message) const {
  throw BoardFileError(path_, place, message);
}

BoardFile::Section BoardFile::Open(std::string_view name,
                                   std::span<const std::string_view> keys) const {
  const toml::table& root = parsed_->root;
  for (std::string_view section : kBoardSections)
    if (name == section) RejectOtherSections();
  const toml::node* node = root.get(name);
  if (node == nullptr) Fail({}, "no [" + std::string(name) + "] section");
  if (!node->is_table()) Fail(PlaceOf(*node), std::string(name) + " must be a section");
  Section section(*this, node->as_table(), std::string(name), PlaceOf(*node));
  section.RejectOtherKeys(keys);
  return section;
}

void BoardFile::RejectOtherSections() const {
  for (const auto& [key, value] : parsed_->root) {
    bool known = false;
    for (std::string_view section : kBoardSections) known = known || key.str() == section;
    if (known) continue;
    // The name is the file's own text: only a plain one is repeated.
    bool plain = !key.str().empty() && key.str().size() <= 32;
    for (char c : key.str())
      plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-');
    const std::string name = plain ? std::string(key.str()) : std::string("here");
    if (value.is_table())
      Fail(PlaceOf(value), "unknown section " + (plain ? "[" + name + "]" : name) +
                               "; a board file has [tunnelad] and [bannerad]");
    Fail(PlaceOf(value), "unknown key " + name + "; each text belongs in [tunnelad] or [bannerad]");
  }
}

FilePlace BoardFile::PlaceOfCharacter(FilePlace place, size_t index) const {
  // The value's first byte: the start of its line, then column - 1 characters on.
  size_t at = 0;
  for (uint32_t line = 1; line < place.line; ++line) {
    at = text_.find('\n', at);
    if (at == std::string::npos) return place;
    ++at;
  }
  for (uint32_t c = 1; c < place.column && at < text_.size(); ++c) DecodeUtf8(text_, at);
  const std::string_view rest = std::string_view(text_).substr(at);
  if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) return place;
  const char quote = rest[0];
  const bool multiLine = rest.size() >= 3 && rest[1] == quote && rest[2] == quote;
  const bool basic = quote == '"';
  FilePlace here = place;
  const auto step = [&](size_t count) {
    for (size_t i = 0; i < count && at < text_.size(); ++i) {
      if (text_[at] == '\n') {
        ++here.line;
        here.column = 1;
        ++at;
      } else {
        DecodeUtf8(text_, at);
        ++here.column;
      }
    }
  };
  step(multiLine ? 3 : 1);
  // A multi-line string drops the line break right after its opening quotes.
  if (multiLine && text_.compare(at, 1, "\n") == 0) step(1);
  if (multiLine && text_.compare(at, 2, "\r\n") == 0) step(2);
  for (size_t seen = 0; at < text_.size(); ++seen) {
    if (basic && text_[at] == '\\') {
      const char kind = at + 1 < text_.size() ? text_[at + 1] : '\0';
      if (multiLine && (kind == ' ' || kind == '\t' || kind == '\n' || kind == '\r')) {
        // A line-ending backslash: it and the blanks after it stand for nothing.
        step(1);
        while (at < text_.size() && std::strchr(" \t\r\n", text_[at]) != nullptr) step(1);
        --seen;
        continue;
      }
      if (seen == index) return here;
      step(kind == 'u' ? 6 : kind == 'U' ? 10 : 2);
      continue;
    }
    if (seen == index) return here;
    step(1);
  }
  return place;
}

BoardFile::Section::Section(const BoardFile& file, const void* table, std::string name,
                            FilePlace place)
    : file_(file), table_(table), name_(std::move(name)), place_(place) {}

void BoardFile::Section::RejectOtherKeys(std::span<const std::string_view> keys) const {
  for (const auto& [key, value] : TableOf(table_)) {
    bool known = false;
    for (std::string_view k : keys) known = known || key.str() == k;
    if (!known) file_.Fail(boardfile::PlaceOf(value), "unknown key " + Name(key.str()));
  }
}

bool BoardFile::Section::Has(std::string_view key) const { return TableOf(table_).contains(key); }

std::string BoardFile::Section::Name(std::string_view key) const {
  return name_ + "." + std::string(key);
}

FilePlace BoardFile::Section::PlaceOf(std::string_view key) const {
  const toml::node* node = TableOf(table_).get(key);
  return node == nullptr ? place_ : boardfile::PlaceOf(*node);
}

namespace {

// A string node's text in code page 437; name is the key as the complaints name it.
FileText ToCp437(const BoardFile& file, const toml::node& node, const std::string& name) {
  if (!node.is_string()) file.Fail(PlaceOf(node), name + " must be a string in double quotes");
  const std::string& utf8 = node.as_string()->get();
  FileText text{{}, PlaceOf(node)};
  size_t at = 0;
  for (size_t index = 0; at < utf8.size(); ++index) {
    const char32_t cp = DecodeUtf8(utf8, at);
    if (cp < kFirstPrintable || cp == kDelete || (cp >= kFirstC1Control && cp <= kLastC1Control))
      file.Fail(file.PlaceOfCharacter(text.place, index),
                name + ": control character " + CodePoint(cp) + " (only characters you can see)");
    const auto found = FromUnicode().find(cp);
    if (found == FromUnicode().end())
      file.Fail(file.PlaceOfCharacter(text.place, index), name + ": " + NotInCodePage437(cp));
    text.chars += static_cast<char>(found->second);
  }
  return text;
}

}  // namespace

FileText BoardFile::Section::Text(std::string_view key) const {
  const toml::node* node = TableOf(table_).get(key);
  if (node == nullptr) file_.Fail(place_, Name(key) + " is missing");
  return ToCp437(file_, *node, Name(key));
}

bool BoardFile::Section::Flag(std::string_view key, bool otherwise) const {
  const toml::node* node = TableOf(table_).get(key);
  if (node == nullptr) return otherwise;
  if (!node->is_boolean())
    file_.Fail(boardfile::PlaceOf(*node), Name(key) + " must be true or false, without quotes");
  return node->as_boolean()->get();
}

std::string BoardFile::Section::ItemName(std::string_view key, size_t index) const {
  return Name(key) + "[" + std::to_string(index + 1) + "]";
}

const void* BoardFile::Section::List(std::string_view key, const char* form) const {
  const toml::node* node = TableOf(table_).get(key);
  if (node == nullptr) file_.Fail(place_, Name(key) + " is missing");
  if (!node->is_array())
    file_.Fail(boardfile::PlaceOf(*node), Name(key) + " must be a list of " + form);
  return node->as_array();
}

std::vector<FileText> BoardFile::Section::TextList(std::string_view key) const {
  const toml::array& list =
      *static_cast<const toml::array*>(List(key, "strings: [\"...\", \"...\"]"));
  std::vector<FileText> texts;
  for (size_t i = 0; i < list.size(); ++i)
    texts.push_back(ToCp437(file_, list[i], ItemName(key, i)));
  return texts;
}

FileText BoardFile::Section::JoinedText(std::string_view key) const {
  const toml::node* node = TableOf(table_).get(key);
  if (node != nullptr && node->is_string()) return Text(key);
  FileText joined{{}, PlaceOf(key)};
  for (const FileText& piece : TextList(key)) joined.chars += piece.chars;
  return joined;
}

std::vector<BoardFile::Section> BoardFile::Section::TableList(
    std::string_view key, std::span<const std::string_view> keys) const {
  const toml::array& list =
      *static_cast<const toml::array*>(List(key, "tables: [{ ... }, { ... }]"));
  std::vector<Section> sections;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string name = ItemName(key, i);
    if (!list[i].is_table())
      file_.Fail(boardfile::PlaceOf(list[i]), name + " must be a table: { ... }");
    Section item(file_, list[i].as_table(), name, boardfile::PlaceOf(list[i]));
    item.RejectOtherKeys(keys);
    sections.push_back(item);
  }
  return sections;
}

int ReportBoardFileError(const BoardFileError& error) {
  const std::string line = std::string(error.what()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return cli::kExitBadBoard;
}

}  // namespace boardfile
