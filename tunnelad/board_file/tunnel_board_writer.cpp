#include "tunnelad/board_file/tunnel_board_writer.h"

#include <string_view>

#include "boardfile/board_texts.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/content.h"

using tunnelad::LoadedTunnelBoard;

namespace {

std::string_view View(const tunnelad::Text& text) {
  return {text.chars, static_cast<size_t>(text.length)};
}

std::string Literal(const tunnelad::Text& text) {
  return "{" + boardfile::CppString(View(text)) + ", " + std::to_string(text.length) + "}";
}

}  // namespace

std::string tunnelad::BuiltInTunnelSection() {
  const tunnelad::TunnelBoard& b = tunnelad::kBuiltInBoard;
  std::string out =
      "# The tunnel ad (tunnelad): 320 x 200 dots, 40 x 25 character cells.\n"
      "[tunnelad]\n"
      "# Row 10 and row 16 from column 10, in the middle of the screen: 0 to 31 characters.\n"
      "title = " +
      boardfile::TomlString(View(b.title)) + "\nnumber = " + boardfile::TomlString(View(b.number)) +
      "\n"
      "# The dot letters' messages, shown in turn: 1 to 99 of them, each 1 to 40 characters,\n"
      "# of which the first 13 are drawn and the rest blanks. A lone \"-\" is not a message.\n"
      "messages = [\n";
  for (int16_t i = 0; i < b.messageCount; ++i)
    out += "  " + boardfile::TomlString(View(b.messages[i])) + ",\n";
  out +=
      "]\n"
      "# The credit line along the bottom, its pieces joined as they stand: 1 to 4096\n"
      "# characters in all, blanks included.\n"
      "scroll = [\n";
  for (int16_t i = 0; i < tunnelad::kScrollPieceCount; ++i)
    out += "  " + boardfile::TomlString(View(tunnelad::kScrollPieces[i])) + ",\n";
  return out + "]\n";
}

std::string tunnelad::SharedTunnelSection() {
  return "# The tunnel ad (tunnelad): 320 x 200 dots, 40 x 25 character cells.\n"
         "[tunnelad]\n"
         "# Row 10 shows [board]'s name with its letters spaced out, row 16 its number, each\n"
         "# centred; a title or number of this ad's own starts at column 10 and holds 0 to 31\n"
         "# characters:\n"
         "# title = \"E l m - F o r g e   B B S\"\n"
         "# number = \"  6 1 2 - E L M S \"\n"
         "# The dot letters' messages, shown in turn, are [board]'s name and number, their words\n"
         "# packed 13 characters to a message; a list of your own holds 1 to 99 of them, each\n"
         "# 1 to 40 characters, of which the first 13 are drawn and the rest blanks. A lone \"-\"\n"
         "# is not a message.\n"
         "# messages = [\n"
         "#   \" SYSOP \",\n"
         "#   \" O-1O WAREZ \",\n"
         "# ]\n"
         "# The credit line along the bottom calls the board at its number and names the sysop;\n"
         "# one of your own is a string, or a list of pieces joined as they stand, 1 to 4096\n"
         "# characters in all, blanks included.\n"
         "# scroll = [\n"
         "#   \" CALL ELM-FORGE BBS... 612-ELMS    \",\n"
         "#   \"SySoP: SaltMarsh Wanderer    \",\n"
         "# ]\n";
}

std::string tunnelad::TunnelBoardSource(const boardfile::BoardFile& file) {
  const LoadedTunnelBoard loaded(file);
  const tunnelad::TunnelBoard& b = loaded.Board();
  std::string out =
      "// The tunnel ad's board, made from a board file by `board source`; edit the board file,\n"
      "// not this.\n"
      "#include \"tunnelad/board.h\"\n\n"
      "namespace tunnelad {\nnamespace {\n\n"
      "constexpr Text kMessages[] = {\n";
  for (int16_t i = 0; i < b.messageCount; ++i) out += "    " + Literal(b.messages[i]) + ",\n";
  out +=
      "};\n\n"
      "}  // namespace\n\n"
      "extern const TunnelBoard kBoardFileTunnelBoard;\n"
      "const TunnelBoard kBoardFileTunnelBoard = {\n    " +
      Literal(b.title) + ",\n    " + Literal(b.number) + ",\n    kMessages,\n    " +
      std::to_string(b.messageCount) + ",\n    " + Literal(b.scrollText) + ",\n    " +
      std::to_string(b.titleColumn) + ",\n    " + std::to_string(b.numberColumn) +
      ",\n};\n\n"
      "}  // namespace tunnelad\n";
  return out;
}
