// What the banner board file's reader (banner_board_file.cpp) takes from banner_board_texts.cpp:
// the texts that take more than a look-up, and the check's complaint in the sysop's words.
// Private to the reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bannerad/board.h"
#include "bannerad/board_check.h"
#include "boardfile/board_file.h"
#include "boardfile/board_section.h"

namespace bannerad::board_texts {

// The check's complaint about the text it found at fault, after that text's key.
std::string Complaint(const BoardCheck& check, const BannerBoard& board,
                      const boardfile::FileText& text);
// The number as the sysop wrote it, in the board's form: an optional leading '+', each run of
// digits a group, the groups joined by kNumberGroupJoin.
std::string NumberOf(const boardfile::BoardFile& file, const boardfile::FileText& number,
                     const std::string& key);
// A list of exactly count strings, whose complaint says what they are for.
std::vector<boardfile::FileText> ListOf(const boardfile::BoardFile::Section& section,
                                        std::string_view key, size_t count, const char* what);
// The text of field, index in the board.
BoardText& Slot(BannerBoard& b, BoardField field, uint8_t index);

}  // namespace bannerad::board_texts
