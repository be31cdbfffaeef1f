// The [board] table of a board file: what both ads say of one board, its name, its dial-in
// number and its sysop, and the texts of its DOS zip. Each ad's reader takes a key from here when
// its own section does not set it, so that one name and one number are written once for both ads.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "boardfile/board_file.h"
#include "boardfile/board_section.h"

namespace boardfile {

constexpr std::array<std::string_view, 5> kSharedBoardKeys = {"name", "number", "sysop", "file_id",
                                                              "readme"};

struct SharedBoard {
  FilePlace place;  // of the [board] table, for a text made from it
  std::optional<FileText> name, number, sysop;
  // The DOS zip's FILE_ID.DIZ and README.TXT in the board's words, a string a line, where the
  // file gives them (board make's; the ads show neither).
  std::optional<std::vector<FileText>> fileId, readme;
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
