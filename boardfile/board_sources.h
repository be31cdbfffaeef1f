// What the board tool writes: the built-in boards as the sections of a commented board file a
// sysop starts from, and a board file's sections as C++ sources that define the board as
// constant data, for the builds that carry no parser. Each ad's half lives in that ad's
// library; this header names neither ad's board type, so one program can call both.
#pragma once

#include <string>

#include "boardfile/board_texts.h"

namespace boardfile {

class BoardFile;

// The [tunnelad] and [bannerad] sections of the built-in boards, with a comment on each key.
std::string BuiltInTunnelSection();
std::string BuiltInBannerSection();

// A C++ source defining `extern const TunnelBoard kBoardFileTunnelBoard` (tunnelad's board.h)
// from the file's [tunnelad] section; throws BoardFileError as LoadedTunnelBoard does.
std::string TunnelBoardSource(const BoardFile& file);
// A C++ source defining `extern const BannerBoard kBoardFileBannerBoard` (bannerad's board.h).
std::string BannerBoardSource(const BoardFile& file);

}  // namespace boardfile
