#include "term/drawer.h"

#include <algorithm>
#include <cstring>

#include "term/ansi_writer.h"
#include "term/cell_picture.h"
#include "term/sixel_picture.h"

namespace term {

namespace {

constexpr int kMaxSixelScale = 10;
constexpr int kPaletteBytes = 256 * 3;
constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kAlternateScreen = "\x1b[?1049h";
constexpr const char* kMainScreen = "\x1b[?1049l";
constexpr const char* kResetClear = "\x1b[0m\x1b[H\x1b[2J";

// The largest whole scale whose picture fits the terminal above its last row (so that the
// cursor's step below the picture never scrolls it), by its cells or else by its area; 1 when
// neither is known.
int SixelScaleFor(const TerminalShape& shape) {
  int across = 1, down = 1;
  if (shape.cellWidth > 0 && shape.cellHeight > 0) {
    across = shape.columns * shape.cellWidth / kFrameWidth;
    down = (shape.rows - 1) * shape.cellHeight / kFrameHeight;
  } else if (shape.areaWidth > 0 && shape.areaHeight > 0) {
    across = shape.areaWidth / kFrameWidth;
    down = shape.areaHeight * (shape.rows - 1) / shape.rows / kFrameHeight;
  }
  return std::clamp(std::min(across, down), 1, kMaxSixelScale);
}

void MoveTo(int row, int column, std::string& out) {
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

}  // namespace

TerminalShape Bounded(TerminalShape shape) {
  shape.columns = std::clamp(shape.columns, 1, kMaxColumns);
  shape.rows = std::clamp(shape.rows, 1, kMaxRows);
  if (shape.cellWidth <= 0 || shape.cellHeight <= 0) {
    shape.cellWidth = shape.cellHeight = 0;
  } else {
    shape.cellWidth = std::min(shape.cellWidth, kMaxCellPixels);
    shape.cellHeight = std::min(shape.cellHeight, kMaxCellPixels);
  }
  if (shape.areaWidth <= 0 || shape.areaHeight <= 0) {
    shape.areaWidth = shape.areaHeight = 0;
  } else {
    shape.areaWidth = std::min(shape.areaWidth, kMaxColumns * kMaxCellPixels);
    shape.areaHeight = std::min(shape.areaHeight, kMaxRows * kMaxCellPixels);
  }
  return shape;
}

Drawer::Drawer(Drawing drawing, const TerminalShape& shape)
    : drawing_(drawing), shape_(Bounded(shape)), sixelScale_(SixelScaleFor(shape_)) {
  if (drawing_ == Drawing::kCp437) shape_.columns = kCp437Columns, shape_.rows = kCp437Rows;
}

Drawer::~Drawer() = default;
Drawer::Drawer(Drawer&&) noexcept = default;
Drawer& Drawer::operator=(Drawer&&) noexcept = default;

void Drawer::Begin(std::string& out) {
  // Code page 437 terminals of boards know no alternate screen; the others keep the caller's
  // screen behind it.
  if (drawing_ != Drawing::kCp437) out += kAlternateScreen;
  out += kHideCursor;
  out += kResetClear;
  Invalidate();
}

void Drawer::Invalidate() {
  known_ = false;
  if (writer_) writer_->Forget();
}

void Drawer::End(std::string& out) {
  out += kResetClear;
  out += kShowCursor;
  if (drawing_ != Drawing::kCp437) out += kMainScreen;
  Invalidate();
}

void Drawer::Draw(const Frame& frame, std::string& out) {
  switch (drawing_) {
    case Drawing::kSixel:
      DrawSixel(frame, out);
      break;
    case Drawing::kCells:
      DrawCells(frame, out);
      break;
    case Drawing::kCp437:
      DrawCp437(frame, out);
      break;
  }
  known_ = true;
}

void Drawer::DrawSixel(const Frame& frame, std::string& out) {
  const int pictureHeight = kFrameHeight * sixelScale_;
  const bool whole =
      !known_ || std::memcmp(shownPalette_.data(), frame.palette, kPaletteBytes) != 0;
  int first = 0, last = kFrameHeight - 1;  // the rows that changed
  if (!whole) {
    auto rowDiffers = [&](int y) {
      return std::memcmp(shownPixels_.data() + y * kFrameWidth, frame.pixels + y * kFrameWidth,
                         kFrameWidth) != 0;
    };
    while (first < kFrameHeight && !rowDiffers(first)) ++first;
    if (first == kFrameHeight) return;
    while (!rowDiffers(last)) --last;
  }
  // With the cell size known the changed rows go alone, from the top of the text row that
  // holds the first of them; otherwise the picture goes from the top left. Either way only
  // pixels that changed are drawn, unless the whole picture is due.
  int top = 0, height = pictureHeight;
  const size_t before = out.size();
  if (!whole && shape_.cellHeight > 0) {
    const int textRow = first * sixelScale_ / shape_.cellHeight;
    top = textRow * shape_.cellHeight;
    height = (last + 1) * sixelScale_ - top;
    MoveTo(textRow + 1, 1, out);
  } else {
    height = (last + 1) * sixelScale_;
    MoveTo(1, 1, out);
  }
  // Rows whose pixels changed only to entries of the same colour show no change: the move to
  // them goes too.
  if (!AppendSixel(frame, sixelScale_, sixelScale_, top, height,
                   whole ? nullptr : shownPixels_.data(), out))
    out.resize(before);
  shownPixels_.assign(frame.pixels, frame.pixels + kFrameWidth * kFrameHeight);
  shownPalette_.assign(frame.palette, frame.palette + kPaletteBytes);
}

void Drawer::DrawCells(const Frame& frame, std::string& out) {
  CellPicture(frame, shape_.columns, shape_.rows, cells_);
  if (!writer_)
    writer_ = std::make_unique<AnsiWriter>(shape_.columns, shape_.rows,
                                           AnsiWriter::PictureStyle(shape_.colours));
  writer_->Update(cells_.data(), 0, 0, out);
}

void Drawer::DrawCp437(const Frame& frame, std::string& out) {
  uint8_t cells[kCp437Columns * kCp437Rows * 2];
  Cp437Picture(frame, cells);
  if (!writer_) writer_ = std::make_unique<AnsiWriter>(kCp437Columns, kCp437Rows, Charset::kCp437);
  writer_->Update(cells, 1, 1, out);
}

}  // namespace term
