// The [board] table of a board file: what both ads say of one board, its name, its dial-in
// number and its sysop. Each ad's reader takes a key from here when its own section does not
// set it, so that one name and one number are written once for both ads.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "boardfile/board_file.h"
#include "boardfile/board_section.h"

namespace boardfile {

constexpr std::array<std::string_view, 3> kSharedBoardKeys = {"name", "number", "sysop"};

struct SharedBoard {
  FilePlace place;  // of the [board] table, for a text made from it
  std::optional<FileText> name, number, sysop;
};

// The file's [board] table; nothing when the file has none. An unknown key in it, or a value
// that is no string, is a fault.
std::optional<SharedBoard> ReadSharedBoard(const BoardFile& file);

// An ad's own section beside the [board] table. With the table, the section holds only what
// differs from it and may be left out; without it, the section is required, and every key.
struct AdSections {
  AdSections(const BoardFile& file, std::string_view name, std::span<const std::string_view> keys);
  // Whether the ad's own section gives key, or must (when there is no [board] table).
  bool Sets(std::string_view key) const { return !shared || (own && own->Has(key)); }
  // A text the reader fills in (the built-in board's), placed at the [board] table.
  FileText Filled(std::string chars) const {
    return {std::move(chars), shared ? shared->place : FilePlace{}};
  }

  std::optional<SharedBoard> shared;
  std::optional<BoardFile::Section> own;
};

}  // namespace boardfile
