// A section of a board file, "tunnelad" or "bannerad", or a table in one: each key's string,
// list, flag or tables, its texts in code page 437 with their places, and the names its faults
// give the keys. Each ad's reader of its own section (tunnel_board_file.h, banner_board_file.h)
// reads through it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "boardfile/board_file.h"

namespace boardfile {

struct TomlNode;

class BoardFile::Section {
 public:
  bool Has(std::string_view key) const;
  // The key's string, in code page 437; it is an error when it is missing or not a string.
  FileText Text(std::string_view key) const;
  // The key's list of strings; missing, not a list, or an item not a string is an error.
  std::vector<FileText> TextList(std::string_view key) const;
  // The key's true or false, otherwise when it is missing; any other value is an error.
  bool Flag(std::string_view key, bool otherwise) const;
  // A string, or a list of strings joined into one (the credit line's pieces).
  FileText JoinedText(std::string_view key) const;
  // The key's list of tables, each read as a section with the keys listed.
  std::vector<Section> TableList(std::string_view key,
                                 std::span<const std::string_view> keys) const;

  // Where the key's value starts; the section's own place when the key is missing.
  FilePlace PlaceOf(std::string_view key) const;
  const BoardFile& File() const { return file_; }
  // The key as a message names it: "bannerad.groups[3].name".
  std::string Name(std::string_view key) const;
  // An item of the key's list, index 0-based: "bannerad.rules[1]".
  std::string ItemName(std::string_view key, size_t index) const;

 private:
  friend class BoardFile;
  Section(const BoardFile& file, const TomlNode* table, std::string name, FilePlace place);
  void RejectOtherKeys(std::span<const std::string_view> keys) const;
  // The key's list; missing or not a list (of form) is an error.
  const TomlNode& List(std::string_view key, const char* form) const;
  const BoardFile& file_;
  const TomlNode* table_;  // the parsed table (toml_tree.h)
  std::string name_;
  FilePlace place_;
};

}  // namespace boardfile
