// The DOS side of a board: the two programs' board blocks (boardfile/board_block.h) written for
// it, the installed programs filled with them, and the texts of the zip a board's file area
// offers, FILE_ID.DIZ and README.TXT, made from templates that name the board.
#pragma once

#include <string>

#include "bannerad/board.h"
#include "programs/board/zip_archive.h"
#include "tunnelad/board.h"

namespace board {

// The payloads of the two blocks. password is null or a showable new-user password.
std::string TunnelPayload(const tunnelad::TunnelBoard& board);
std::string BannerPayload(const bannerad::BannerBoard& board, const char* password);

// The most bytes of a .COM: DOS loads one into a 64 KiB segment behind its 256-byte prefix.
constexpr size_t kMaxProgramBytes = 0x10000 - 0x100;

// The DOS program at path, read whole. False, with error saying why ("cannot be read: No such
// file or directory", "is not a regular file", "is larger than ..."), for anything but a
// regular file of at most kMaxProgramBytes; a device or a FIFO is never read from. A program
// of another system passes its own most and its kind ("a Windows program").
bool ReadProgram(const std::string& path, std::string& bytes, std::string& error,
                 size_t most = kMaxProgramBytes, const char* kind = "a DOS program");

// program with its block replaced by one holding payload: the one block that its marker starts
// must be the last thing in the file, whole, with its sum as the program was built or filled,
// and payload within the room it names. False, with error, otherwise: a program with no block,
// two blocks (the program reads the one its link placed, which cannot be told from the other),
// a block cut short or changed, or too little room.
bool FillProgram(const std::string& program, const std::string& tunnelPayload,
                 const std::string& bannerPayload, std::string& filled, std::string& error);

// The number as a caller dials it: the digits in their groups, joined by "-".
std::string DialNumber(const bannerad::BannerBoard& board);

// A text template with @NAME@ and @NUMBER@ filled in, and every line @UNDERLINE@ made a row of
// "=" as long as the line above it; LF line ends become CR LF.
std::string FillText(const std::string& text, const std::string& name, const std::string& number);

// The most FILE_ID.DIZ may hold, by the file areas' convention.
constexpr size_t kDizLines = 10;
constexpr size_t kDizColumns = 45;
// Whether a filled FILE_ID.DIZ keeps to it.
bool FitsFileArea(const std::string& diz);

// The folder of the installed templates: TUNNELAD.COM, BANNERAD.COM, FILE_ID.DIZ, README.TXT.
struct DosTemplates {
  std::string tunnelad, bannerad, diz, readme;
};
// Reads them from folder; false with error naming the file that cannot be read.
bool ReadDosTemplates(const std::string& folder, DosTemplates& templates, std::string& error);

// BBSADS.ZIP for a board: the filled programs and the filled texts. False with error when a
// template does not take the board.
bool DosZip(const DosTemplates& templates, const tunnelad::TunnelBoard& tunnel,
            const bannerad::BannerBoard& banner, const char* password, std::string& zip,
            std::string& error);

}  // namespace board
