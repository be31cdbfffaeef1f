#include "term/cell_changes_old.h"

#include "cp437/cp437.h"

namespace term {

namespace {

// ANSI numbers the eight colours red first where the PC numbers them blue first.
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The SGR parameters of a colour as foreground (base 30) or background (base 40).
std::string ColourParameters(uint32_t rgb, int base, Colours colours) {
  switch (colours) {
    case Colours::kTrue:
      return std::to_string(base + 8) + ";2;" + std::to_string(rgb >> 16) + ';' +
             std::to_string((rgb >> 8) & 0xFF) + ';' + std::to_string(rgb & 0xFF);
    case Colours::k256:
      return std::to_string(base + 8) + ";5;" + std::to_string(NearestXtermColour(rgb));
    case Colours::k16: {
      const int n = NearestTextColour(rgb);
      return std::to_string((n >= 8 ? base + 60 : base) + kAnsiOrder[n & 7]);
    }
  }
  return std::string();
}

}  // namespace

void AppendCellChanges(const std::vector<Cell>& cells, int columns, int rows, Colours colours,
                       std::vector<Cell>& shown, std::string& out) {
  const bool all = shown.size() != cells.size();
  std::string pen;                // the SGR in force; empty when unknown
  int atColumn = -1, atRow = -1;  // the cursor, when known
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const Cell& cell = cells[static_cast<size_t>(r * columns + c)];
      if (!all && shown[static_cast<size_t>(r * columns + c)] == cell) continue;
      if (r != atRow || c != atColumn) {
        if (r == atRow && c > atColumn)
          out += "\x1b[" + (c - atColumn > 1 ? std::to_string(c - atColumn) : "") + "C";
        else
          out += "\x1b[" + std::to_string(r + 1) + ';' + std::to_string(c + 1) + 'H';
      }
      // A blank's foreground does not show: keep whatever is in force.
      std::string wanted = ColourParameters(cell.bg, 40, colours);
      if (cell.ch != U' ' || pen.empty())
        wanted = ColourParameters(cell.fg, 30, colours) + ';' + wanted;
      if (wanted != pen && !(cell.ch == U' ' && pen.ends_with(';' + wanted))) {
        out += "\x1b[" + wanted + 'm';
        pen = wanted;
      }
      char utf8[4];
      out.append(utf8, static_cast<size_t>(cp437::EncodeUtf8(cell.ch, utf8)));
      atRow = r, atColumn = c + 1;
      // After the last column terminals differ on where the cursor is: move it next time.
      if (atColumn == columns) atRow = -1;
    }
  shown = cells;
}

}  // namespace term
