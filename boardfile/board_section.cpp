// The values of a board file's sections: each key's string, list, flag or tables, its text
// turned into code page 437 character by character, and every fault named by its key.
#include "boardfile/board_section.h"

#include <cstdio>
#include <unordered_map>

#include "boardfile/parsed_nodes.h"
#include "boardfile/unicode_names.h"
#include "cp437/cp437.h"

namespace boardfile {

namespace {

// U+0080..U+009F: the second set of control codes, which no font draws.
constexpr char32_t kFirstC1Control = 0x80;
constexpr char32_t kLastC1Control = 0x9F;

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

const toml::table& TableOf(const void* table) { return *static_cast<const toml::table*>(table); }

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

}  // namespace boardfile
