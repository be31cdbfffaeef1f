// A board's own FILE_ID.DIZ and README.TXT for its DOS zip: the [board] table's file_id and
// readme, each a list of lines with @NAME@ and @NUMBER@ (and a line @UNDERLINE@) as the
// installed templates have, in the board's language. board check holds them to their room,
// board make and board zip use them in place of the templates.
#pragma once

#include <optional>
#include <string>

#include "bannerad/board.h"
#include "boardfile/board_file.h"
#include "programs/board/dos_programs.h"

namespace board {

// The widest README.TXT line: within an 80-column screen, short of its last column.
constexpr size_t kReadmeColumns = 79;

struct ZipTexts {
  std::optional<std::string> diz, readme;  // templates, a line each, LF between
};

// The file's zip texts; throws BoardFileError when its FILE_ID.DIZ, filled in for banner,
// passes the file area's 10 lines of 45 characters, or a README.TXT line passes 79.
ZipTexts ReadZipTexts(const boardfile::BoardFile& file, const bannerad::BannerBoard& banner);

// The templates with the file's own texts in place of those it gives.
void UseZipTexts(const ZipTexts& texts, DosTemplates& templates);

}  // namespace board
