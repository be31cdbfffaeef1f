// The [tunnelad] section of a board file as the TunnelBoard the tunnel ad shows: the title, the
// number, the dot letters' messages and the credit line. The loaded board owns its texts and
// stays where it was made, since the ad keeps pointers into it for the whole run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "boardfile/board_file.h"
#include "tunnelad/board.h"

namespace tunnelad {

class LoadedTunnelBoard {
 public:
  explicit LoadedTunnelBoard(const boardfile::BoardFile& file);
  LoadedTunnelBoard(const LoadedTunnelBoard&) = delete;
  LoadedTunnelBoard& operator=(const LoadedTunnelBoard&) = delete;

  // Passes CheckTunnelBoard.
  const tunnelad::TunnelBoard& Board() const { return board_; }
  // The key that ends the window's kiosk (tunnelad --kiosk): a printable ASCII character, or
  // 0 where the file names none.
  char KioskKey() const { return kioskKey_; }

 private:
  std::string title_, number_, scroll_;
  std::vector<std::string> messages_;
  std::vector<tunnelad::Text> messageTexts_;
  tunnelad::TunnelBoard board_{};
  char kioskKey_ = 0;
};

// The tunnel board of the file at path; throws BoardFileError at its first fault.
std::unique_ptr<const LoadedTunnelBoard> LoadTunnelBoard(const std::string& path);

// What a host shows: the board (BannerBoardFor gives the text ad's the same way).
struct ChosenTunnelBoard {
  const TunnelBoard* board;
  char kioskKey = 0;  // LoadedTunnelBoard::KioskKey
};

// The board a host's --board option names: the built-in board for an empty path, else the
// file's, loaded once and kept for the rest of the run. Its board is null when the file has a
// fault, whose line has been printed on standard error (ReportBoardFileError).
ChosenTunnelBoard TunnelBoardFor(const std::string& path);

}  // namespace tunnelad
