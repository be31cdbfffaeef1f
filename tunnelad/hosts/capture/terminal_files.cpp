#include "tunnelad/hosts/capture/terminal_files.h"

#include <string_view>

#include "bannerad/hosts/capture/text_files.h"
#include "tunnelad/hosts/drawing/cell_picture.h"
#include "tunnelad/hosts/drawing/sixel_picture.h"

namespace tunnelad {

std::string AnsFile(const drawing::Frame& frame, const TunnelBoard& board) {
  uint8_t cells[drawing::kCp437Columns * drawing::kCp437Rows * 2];
  drawing::Cp437Picture(frame, cells);
  const bannerad::TextScreen screen = {cells, drawing::kCp437Columns, drawing::kCp437Rows};
  // No date, so that the same run gives the same file.
  return bannerad::AnsFile(
      screen,
      {std::string_view(board.title.chars, static_cast<size_t>(board.title.length)), "", "", ""});
}

std::string SixelFile(const drawing::Frame& frame, int scaleX, int scaleY) {
  std::string out;
  drawing::AppendSixel(frame, scaleX, scaleY, 0, drawing::kFrameHeight * scaleY, nullptr, out);
  return out;
}

namespace {

drawing::TerminalShape CastShape(int columns, int rows) {
  drawing::TerminalShape shape;
  shape.columns = columns, shape.rows = rows;
  shape.colours = drawing::Colours::kTrue;
  shape.utf8 = true;
  return shape;
}

}  // namespace

CastRecording::CastRecording(int columns, int rows)
    : drawer_(drawing::Drawing::kCells, CastShape(columns, rows)),
      text_(bannerad::CastHeader(columns, rows)) {
  drawer_.Begin(sent_);
}

void CastRecording::AddFrame(const drawing::Frame& frame, uint64_t nowMs) {
  drawer_.Draw(frame, sent_);
  if (!sent_.empty()) bannerad::AppendCastOutput(nowMs, sent_, text_);
  sent_.clear();
}

}  // namespace tunnelad
