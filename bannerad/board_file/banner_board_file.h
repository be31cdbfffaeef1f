// The [bannerad] section of a board file as the BannerBoard the banner ad shows: the name, the
// dial-in number, the software, speeds, files and support, the seven groups with their tags and
// roles, the networks and the rule lines, and the author and group that the capture's ANSI art is
// signed with. The loaded board owns its texts; the new-user password is never part of it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "bannerad/board.h"
#include "boardfile/board_file.h"

namespace bannerad {

class LoadedBannerBoard {
 public:
  explicit LoadedBannerBoard(const boardfile::BoardFile& file);
  LoadedBannerBoard(const LoadedBannerBoard&) = delete;
  LoadedBannerBoard& operator=(const LoadedBannerBoard&) = delete;

  // Passes CheckBannerBoard.
  const bannerad::BannerBoard& Board() const { return board_; }
  // The signature of the ANSI art, in code page 437; empty where the file gives none.
  const std::string& AnsAuthor() const { return ansAuthor_; }
  const std::string& AnsGroup() const { return ansGroup_; }

 private:
  // Every text of the board, the number in its groups: five texts, three support items,
  // three texts a group, two networks and two rule lines; then the three fixed texts and the
  // ten digits' words in the board's language.
  static constexpr size_t kTextCount = 33 + 3 + 10;
  std::string texts_[kTextCount];
  std::string ansAuthor_, ansGroup_;
  bannerad::BannerBoard board_{};
};

// The banner board of the file at path; throws BoardFileError at its first fault.
std::unique_ptr<const LoadedBannerBoard> LoadBannerBoard(const std::string& path);

// What a host shows and signs: the board and the ANSI art's author and group.
struct ChosenBannerBoard {
  const bannerad::BannerBoard* board;
  std::string_view ansAuthor;
  std::string_view ansGroup;
};

// The board a host's --board option names: the built-in board for an empty path, else the
// file's, loaded once and kept for the rest of the run. Its board is null when the file has a
// fault, whose line has been printed on standard error (ReportBoardFileError).
ChosenBannerBoard BannerBoardFor(const std::string& path);

}  // namespace bannerad
