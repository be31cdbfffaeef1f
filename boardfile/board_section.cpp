// The values of a board file's sections: each key's string, list, flag or tables, its text
// turned into code page 437 character by character, and every fault named by its key.
#include "boardfile/board_section.h"

#include <optional>

#include "boardfile/parsed_nodes.h"
#include "boardfile/unicode_names.h"
#include "cp437/cp437.h"

namespace boardfile {

namespace {

// U+0080..U+009F: the second set of control codes, which no font draws.
constexpr char32_t kFirstC1Control = 0x80;
constexpr char32_t kLastC1Control = 0x9F;

// Unicode to code page 437 for codes 20h..FFh, or nothing; the codes below are controls on a
// terminal and in the ads' texts, though the PC shows pictures for them.
std::optional<uint8_t> FromUnicode(char32_t cp) {
  // The counter is wider than a byte so that it can pass FFh and end the loop.
  for (unsigned code = kFirstPrintable; code <= 0xFF; ++code)
    if (cp437::Cp437ToUnicode(static_cast<uint8_t>(code)) == cp) return static_cast<uint8_t>(code);
  return std::nullopt;
}

// A string node's text in code page 437; name is the key as the complaints name it.
FileText ToCp437(const BoardFile& file, const TomlNode& node, const std::string& name) {
  if (!node.IsString()) file.Fail(PlaceOf(node), name + " must be a string in double quotes");
  const std::string& utf8 = node.text;
  FileText text{{}, PlaceOf(node)};
  size_t at = 0;
  // The index counts characters while at counts bytes, as PlaceOfCharacter takes a character's
  // index: in "é!" the '!' has index 1 but starts at byte 2.
  for (size_t index = 0; at < utf8.size(); ++index) {
    const char32_t cp = DecodeUtf8(utf8, at);
    // Tested before the lookup, so that a control is reported as one and not as a character the
    // code page lacks. Tabs and line breaks count too, so a line break kept in a multi-line string
    // is refused here.
    if (cp < kFirstPrintable || cp == kDelete || (cp >= kFirstC1Control && cp <= kLastC1Control))
      file.Fail(
          file.PlaceOfCharacter(text.place, index),
          name + ": control character " + CodePointName(cp) + " (only characters you can see)");
    const std::optional<uint8_t> code = FromUnicode(cp);
    if (!code)
      file.Fail(file.PlaceOfCharacter(text.place, index), name + ": " + NotInCodePage437(cp));
    // One byte a character, so an offset into chars is also the index PlaceOfCharacter expects for
    // this value.
    text.chars += static_cast<char>(*code);
  }
  return text;
}

}  // namespace

// Keeps a reference to the file and a pointer into its parsed tree, so a section must not outlive
// the BoardFile it came from, nor be used after that object is moved from.
BoardFile::Section::Section(const BoardFile& file, const TomlNode* table, std::string name,
                            FilePlace place)
    : file_(file), table_(table), name_(std::move(name)), place_(place) {}

void BoardFile::Section::RejectOtherKeys(std::span<const std::string_view> keys) const {
  // Of several unknown keys the lowest in byte order is named, not the first written: "alfa"
  // before "zeta", wherever they stand.
  const size_t other = FirstOtherKey(*table_, keys);
  if (other != kAllKnown)
    file_.Fail(boardfile::PlaceOf(table_->items[other]),
               "unknown key " + Name(table_->keys[other]));
}

bool BoardFile::Section::Has(std::string_view key) const { return table_->Find(key) != nullptr; }

std::string BoardFile::Section::Name(std::string_view key) const {
  return name_ + "." + std::string(key);
}

FilePlace BoardFile::Section::PlaceOf(std::string_view key) const {
  const TomlNode* node = table_->Find(key);
  // Qualified, because this method's own name hides the free function for nodes.
  return node == nullptr ? place_ : boardfile::PlaceOf(*node);
}

FileText BoardFile::Section::Text(std::string_view key) const {
  const TomlNode* node = table_->Find(key);
  // Fail never returns, so node is not null below; the other readers here rely on the same.
  if (node == nullptr) file_.Fail(place_, Name(key) + " is missing");
  return ToCp437(file_, *node, Name(key));
}

bool BoardFile::Section::Flag(std::string_view key, bool otherwise) const {
  const TomlNode* node = table_->Find(key);
  if (node == nullptr) return otherwise;
  // The default covers only a missing key: a quoted "true" is a string and ends here.
  if (!node->IsBoolean())
    file_.Fail(boardfile::PlaceOf(*node), Name(key) + " must be true or false, without quotes");
  return node->flag;
}

std::string BoardFile::Section::ItemName(std::string_view key, size_t index) const {
  // Counted from 1 for the reader of the message: index 0 of "rules" gives "bannerad.rules[1]".
  return Name(key) + "[" + std::to_string(index + 1) + "]";
}

// The node returned lies in the file's parsed tree, so callers can keep references and pointers to
// its items. An empty list passes; a minimum count is left to whoever reads the section.
const TomlNode& BoardFile::Section::List(std::string_view key, const char* form) const {
  const TomlNode* node = table_->Find(key);
  if (node == nullptr) file_.Fail(place_, Name(key) + " is missing");
  if (!node->IsArray())
    file_.Fail(boardfile::PlaceOf(*node), Name(key) + " must be a list of " + form);
  return *node;
}

std::vector<FileText> BoardFile::Section::TextList(std::string_view key) const {
  const std::vector<TomlNode>& list = List(key, "strings: [\"...\", \"...\"]").items;
  std::vector<FileText> texts;
  for (size_t i = 0; i < list.size(); ++i)
    texts.push_back(ToCp437(file_, list[i], ItemName(key, i)));
  return texts;
}

FileText BoardFile::Section::JoinedText(std::string_view key) const {
  const TomlNode* node = table_->Find(key);
  // Whatever is not a string goes on to TextList, which raises the fault for a missing key or a
  // wrong type.
  if (node != nullptr && node->IsString()) return Text(key);
  // For a list this is the place of the list, not of a piece, so an offset into the joined text
  // can't be traced back to its character with PlaceOfCharacter.
  FileText joined{{}, PlaceOf(key)};
  for (const FileText& piece : TextList(key)) joined.chars += piece.chars;
  return joined;
}

std::vector<BoardFile::Section> BoardFile::Section::TableList(
    std::string_view key, std::span<const std::string_view> keys) const {
  const std::vector<TomlNode>& list = List(key, "tables: [{ ... }, { ... }]").items;
  std::vector<Section> sections;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string name = ItemName(key, i);
    if (!list[i].IsTable())
      file_.Fail(boardfile::PlaceOf(list[i]), name + " must be a table: { ... }");
    // The item's name becomes the prefix of its keys: the third table of "groups" reports its name
    // as "bannerad.groups[3].name".
    Section item(file_, &list[i], name, boardfile::PlaceOf(list[i]));
    // Checked table by table in list order, so a fault in an earlier table is reported before one
    // in a later table.
    item.RejectOtherKeys(keys);
    sections.push_back(item);
  }
  return sections;
}

}  // namespace boardfile
