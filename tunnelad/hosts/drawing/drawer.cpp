// A plain drawing for every kind: 80 x 25 cells, each the background colour of the 16 that
// is nearest the brightest pixel of its 4 x 8 block. Only changed cells are sent.
#include "tunnelad/hosts/drawing/drawer.h"

namespace tunnelad::drawing {

namespace {

constexpr int kScreenWidth = 320;
constexpr int kBlockWidth = 4, kBlockHeight = 8;

// The ANSI colour (0..7, 8 for bright) nearest a DAC colour, by its components' halves.
uint8_t AnsiColour(const uint8_t* rgb) {
  const int top =
      rgb[0] > rgb[1] ? (rgb[0] > rgb[2] ? rgb[0] : rgb[2]) : (rgb[1] > rgb[2] ? rgb[1] : rgb[2]);
  if (top < 8) return 0;
  const int half = top / 2;
  const uint8_t colour = static_cast<uint8_t>((rgb[0] > half ? 1 : 0) | (rgb[1] > half ? 2 : 0) |
                                              (rgb[2] > half ? 4 : 0));
  return static_cast<uint8_t>(colour | (top > 40 ? 8 : 0));
}

int Brightness(const uint8_t* rgb) { return rgb[0] * 3 + rgb[1] * 6 + rgb[2]; }

}  // namespace

Drawer::Drawer(Drawing, const TerminalShape& shape) : shape_(shape) {}

void Drawer::Begin(std::string& out) {
  out += "\x1b[?25l\x1b[0m\x1b[2J";
  known_ = false;
}

void Drawer::Draw(const Frame& frame, std::string& out) {
  const size_t start = out.size();
  for (int row = 0; row < kRows && row < shape_.rows; ++row) {
    int cursor = -1;  // the column the terminal's cursor is at, -1 when not known
    for (int column = 0; column < kColumns && column < shape_.columns; ++column) {
      const uint8_t* brightest = frame.palette;
      for (int y = 0; y < kBlockHeight; ++y)
        for (int x = 0; x < kBlockWidth; ++x) {
          const int index = (row * kBlockHeight + y) * kScreenWidth + column * kBlockWidth + x;
          const uint8_t* rgb = frame.palette + 3 * frame.pixels[index];
          if (Brightness(rgb) > Brightness(brightest)) brightest = rgb;
        }
      const uint8_t colour = AnsiColour(brightest);
      if (known_ && shown_[row][column] == colour) continue;
      shown_[row][column] = colour;
      if (cursor != column)
        out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
      out += "\x1b[" + std::to_string((colour & 8) ? 100 + (colour & 7) : 40 + colour) + "m ";
      cursor = column + 1;
    }
  }
  if (out.size() != start) out += "\x1b[0m";
  known_ = true;
}

void Drawer::Invalidate() { known_ = false; }

void Drawer::End(std::string& out) { out += "\x1b[0m\x1b[?25h\r\n"; }

}  // namespace tunnelad::drawing
