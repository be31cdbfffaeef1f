// A board file: the TOML file in which a sysop writes the texts of both ads. BoardFile reads
// and parses it and hands out its texts already turned into code page 437, each with the place
// in the file it came from, so that the readers of each ad's section (tunnel_board_file.h,
// banner_board_file.h) can point every complaint at the line and column that caused it.
//
// Every complaint is a BoardFileError, whose what() is the one line a program prints:
// "FILE:LINE:COLUMN: what is wrong". Nothing taken from the file reaches that line unchecked:
// a character of the file is named by its code point, never repeated.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/exit_status.h"

namespace boardfile {

// Where something stands in the file: 1-based line and column, the column counted in
// characters as a text editor counts them.
struct FilePlace {
  uint32_t line = 1;
  uint32_t column = 1;
};

class BoardFileError : public std::runtime_error {
 public:
  BoardFileError(const std::string& file, FilePlace place, const std::string& message);
  FilePlace place;
};

// A text of the file in code page 437.
struct FileText {
  std::string chars;
  FilePlace place;  // of the value, its opening quote
};

// The biggest board file read: the largest board the ads can show is well under 16 KiB, with
// its comments, so a file four times that is no board file.
constexpr size_t kMaxBoardFileBytes = 64 * 1024;
// Throws BoardFileError for a file of more bytes than that, as BoardFile::Read does.
void CheckBoardFileSize(size_t bytes, const std::string& path);

// The sections of a board file: what both ads share ([board]), then one an ad. Opening any
// refuses any other key or table at the top of the file, so that a text typed above
// [tunnelad], or a misspelt [tunelad], is a fault instead of being lost without a word.
constexpr std::string_view kBoardSections[] = {"board", "tunnelad", "bannerad"};

class BoardFile {
 public:
  // Reads and parses path; throws BoardFileError when it cannot be read or is not TOML.
  static BoardFile Read(const std::string& path);
  // Parses text as the file path would be.
  static BoardFile Parse(std::string_view text, const std::string& path);

  BoardFile(BoardFile&&) noexcept;
  ~BoardFile();

  // A key of one section ("tunnelad" or "bannerad"), its values in board_section.h. The
  // section must be a table that holds only the keys listed; the first other key is an error,
  // so that a misspelt key is not silently ignored.
  class Section;
  Section Open(std::string_view name, std::span<const std::string_view> keys) const;
  // Whether the file has the section at all (a key of that name at the top of the file).
  bool Has(std::string_view name) const;
  // The first key or table at the top of the file that is no board section, as a fault.
  void RejectOtherSections() const;

  // The complaint about a place of this file.
  [[noreturn]] void Fail(FilePlace place, const std::string& message) const;
  // The place of the index-th character (0-based) of the string value that starts at place,
  // escapes counted as the one character they stand for; place itself when it cannot tell.
  FilePlace PlaceOfCharacter(FilePlace place, size_t index) const;

  const std::string& Path() const { return path_; }
  // The file's bytes as read, the ones every check and section was made from.
  const std::string& Text() const { return text_; }

 private:
  struct Parsed;
  BoardFile(std::string path, std::string text);
  std::string path_;
  std::string text_;
  std::unique_ptr<Parsed> parsed_;
};

// Prints the fault's one line on standard error, in one write; returns cli::kExitBadBoard.
int ReportBoardFileError(const BoardFileError& error);

// An ad's board (Loaded: LoadedTunnelBoard or LoadedBannerBoard) from a board file's bytes
// handed over whole, read as the file path would be, its size checked as Read checks it.
// Null with problem set to the fault's one line when the file has one.
template <class Loaded>
std::unique_ptr<const Loaded> LoadBoardText(std::string_view text, const std::string& path,
                                            std::string& problem) {
  try {
    CheckBoardFileSize(text.size(), path);
    return std::make_unique<const Loaded>(BoardFile::Parse(text, path));
  } catch (const BoardFileError& error) {
    problem = error.what();
    return nullptr;
  }
}

}  // namespace boardfile
