// Writes what a drawing sends over a run of the ad, for the terminal-engine replay test
// (replay.mjs) and the real terminal's (xterm_sixel.sh), and the cells its rule makes of the
// last frame:
//   drawing_streams cells|cp437 CxR true|256|16 PASSES KEYS FOLDER
//   drawing_streams sixel CxR WxH PASSES KEYS FOLDER    (WxH: the cell size in pixels)
// FOLDER/diff holds Begin and a Draw after start-up and after every pass, FOLDER/whole Begin
// and one Draw of the last frame, both as UTF-8 (code page 437 bytes as the characters a
// code page 437 terminal shows). FOLDER/model has a line a cell, row by row: the character's
// code point, then the foreground and background as the terminal should hold them ("rgb:"
// and six hex digits, "p:" and a colour number, or "d" for the default); for sixel it is the
// last frame as the capture tool's raw file (64000 pixels, 768 palette bytes).

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cp437/cp437.h"
#include "term/ansi_writer.h"
#include "term/cell_picture.h"
#include "tunnelad/tests/drawing/ad_frames.h"

using namespace tunnelad::drawing;

namespace {

std::string Utf8FromCp437(const std::string& bytes) {
  std::string out;
  for (char byte : bytes) {
    const auto b = static_cast<uint8_t>(byte);
    if (b < 0x80) {
      out += byte;
      continue;
    }
    char utf8[4];
    out.append(utf8, static_cast<size_t>(cp437::EncodeUtf8(cp437::Cp437ToUnicode(b), utf8)));
  }
  return out;
}

// A PC colour number as the terminal numbers it.
int Ansi(int pc) { return term::AnsiColour(pc) + (pc & 8); }

std::string Hex(uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "rgb:%06x", rgb);
  return text;
}

std::string TerminalColour(uint32_t rgb, Colours colours) {
  switch (colours) {
    case Colours::kTrue:
      return Hex(rgb);
    case Colours::k256:
      return "p:" + std::to_string(NearestXtermColour(rgb));
    case Colours::k16:
      return "p:" + std::to_string(Ansi(NearestTextColour(rgb)));
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) return 2;
  const std::string kind = argv[1], folder = argv[6];
  TerminalShape shape;
  if (std::sscanf(argv[2], "%dx%d", &shape.columns, &shape.rows) != 2) return 2;
  const std::string colours = argv[3];
  if (kind == "sixel" && std::sscanf(argv[3], "%dx%d", &shape.cellWidth, &shape.cellHeight) != 2)
    return 2;
  shape.colours = colours == "true"  ? Colours::kTrue
                  : colours == "256" ? Colours::k256
                                     : Colours::k16;
  shape.utf8 = kind == "cells";
  const uint32_t passes = static_cast<uint32_t>(std::stoul(argv[4]));
  const Drawing drawing = kind == "cells"   ? Drawing::kCells
                          : kind == "sixel" ? Drawing::kSixel
                                            : Drawing::kCp437;

  Drawer diff(drawing, shape), whole(drawing, shape);
  std::string diffOut, wholeOut, model;
  diff.Begin(diffOut);
  whole.Begin(wholeOut);
  tunnelad::drawing::RunAd(passes, argv[5], [&](uint32_t pass, const Frame& frame) {
    diff.Draw(frame, diffOut);
    if (pass != passes) return;
    whole.Draw(frame, wholeOut);
    if (drawing == Drawing::kSixel) {
      model.assign(reinterpret_cast<const char*>(frame.pixels), kFrameWidth * kFrameHeight);
      model.append(reinterpret_cast<const char*>(frame.palette), 256 * 3);
      return;
    }
    if (drawing == Drawing::kCells) {
      std::vector<Cell> cells;
      CellPicture(frame, shape.columns, shape.rows, cells);
      for (const Cell& cell : cells)
        model += std::to_string(cell.ch) + ' ' + TerminalColour(cell.fg, shape.colours) + ' ' +
                 TerminalColour(cell.bg, shape.colours) + '\n';
      return;
    }
    uint8_t cells[kCp437Columns * kCp437Rows * 2];
    Cp437Picture(frame, cells);
    for (int i = 0; i < kCp437Columns * kCp437Rows; ++i) {
      const uint8_t attribute = cells[i * 2 + 1];
      const int background = attribute >> 4 & 7;
      model += std::to_string(cp437::Cp437ToUnicode(cells[i * 2])) +
               " p:" + std::to_string(Ansi(attribute & 0x0F)) + ' ' +
               (background == 0 ? std::string("d") : "p:" + std::to_string(Ansi(background))) +
               '\n';
    }
  });
  if (drawing == Drawing::kCp437)
    diffOut = Utf8FromCp437(diffOut), wholeOut = Utf8FromCp437(wholeOut);
  std::ofstream(folder + "/diff", std::ios::binary) << diffOut;
  std::ofstream(folder + "/whole", std::ios::binary) << wholeOut;
  std::ofstream(folder + "/model", std::ios::binary) << model;
  return 0;
}
