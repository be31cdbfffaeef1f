#include "tunnelad/hosts/capture/terminal_files.h"

#include <string_view>

#include "term/cell_picture.h"
#include "term/sixel_picture.h"
#include "term/text_files.h"

namespace tunnelad {

std::string AnsFile(const term::Frame& frame, const TunnelBoard& board) {
  uint8_t cells[term::kCp437Columns * term::kCp437Rows * 2];
  term::Cp437Picture(frame, cells);
  const term::TextScreen screen = {cells, term::kCp437Columns, term::kCp437Rows};
  // No date, so that the same run gives the same file.
  return term::AnsFile(
      screen,
      {std::string_view(board.title.chars, static_cast<size_t>(board.title.length)), "", "", ""});
}

std::string SixelFile(const term::Frame& frame, int scaleX, int scaleY) {
  std::string out;
  term::AppendSixel(frame, scaleX, scaleY, 0, term::kFrameHeight * scaleY, nullptr, out);
  return out;
}

namespace {

term::TerminalShape CastShape(int columns, int rows) {
  term::TerminalShape shape;
  shape.columns = columns, shape.rows = rows;
  shape.colours = term::Colours::kTrue;
  shape.utf8 = true;
  return shape;
}

}  // namespace

CastRecording::CastRecording(int columns, int rows)
    : drawer_(term::Drawing::kCells, CastShape(columns, rows)),
      text_(term::CastHeader(columns, rows)) {
  drawer_.Begin(sent_);
}

void CastRecording::AddFrame(const term::Frame& frame, uint64_t nowMs) {
  drawer_.Draw(frame, sent_);
  if (!sent_.empty()) term::AppendCastOutput(nowMs, sent_, text_);
  sent_.clear();
}

}  // namespace tunnelad
