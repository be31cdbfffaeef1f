// The one line of a board text's first fault, as read by one ad's loader, for tables of bad
// boards.
#pragma once

#include <string>

#include "boardfile/board_file.h"

template <typename LoadedBoard>
std::string FaultLine(const std::string& text) {
  try {
    LoadedBoard loaded(boardfile::BoardFile::Parse(text, "f.toml"));
  } catch (const boardfile::BoardFileError& e) {
    return e.what();
  }
  return "no fault";
}
