// The diffing writer's byte choices: how it moves the cursor, sets the pen and puts a cell,
// each as its Style says. The walk over the rows is in ansi_writer.cpp.
#include <cstdio>

#include "term/ansi_writer.h"
#include "term/colours.h"

namespace term {

namespace {

void AppendNumber(int n, std::string& out) {
  char digits[12];
  const int length = std::snprintf(digits, sizeof digits, "%d", n);
  out.append(digits, static_cast<size_t>(length));
}

// ESC [ n letter, with n left out where it is 1.
void AppendCsi(int n, char letter, std::string& out) {
  out += "\x1b[";
  if (n != 1) AppendNumber(n, out);
  out += letter;
}

}  // namespace

std::string AnsiWriter::Parameters(uint32_t rgb, bool background) const {
  std::string params;
  AppendColourParameters(rgb, background, style_.colours, style_.blackIsDefault, params);
  return params;
}

void AnsiWriter::MoveShortest(int column, int row, const State& state, std::string& out) const {
  // Absolute: ESC [ row ; column H, shortened where the parts are 1.
  std::string best = "\x1b[";
  if (row != 1 || column != 1) AppendNumber(row, best);
  if (column != 1) {
    best += ';';
    AppendNumber(column, best);
  }
  best += 'H';
  if (state.column != 0) {
    std::string relative;
    if (row < state.row) AppendCsi(state.row - row, 'A', relative);
    if (row > state.row) AppendCsi(row - state.row, 'B', relative);
    if (column != state.column) {
      std::string horizontal;
      if (column < state.column) {
        const int n = column == 1 ? 0 : state.column - column;
        if (column == 1) {
          horizontal = "\r";
        } else if (n <= 3) {
          horizontal.assign(static_cast<size_t>(n), '\b');
        } else {
          AppendCsi(n, 'D', horizontal);
        }
      } else {
        AppendCsi(column - state.column, 'C', horizontal);
      }
      std::string fromStart = "\r";
      if (column > 1) AppendCsi(column - 1, 'C', fromStart);
      relative += fromStart.size() < horizontal.size() ? fromStart : horizontal;
    }
    if (relative.size() < best.size()) best = relative;
  }
  out += best;
}

void AnsiWriter::MoveTo(int column, int row, State& state, std::string& out) const {
  if (state.column == column && state.row == row) return;
  if (style_.shortestMoves) {
    MoveShortest(column, row, state, out);
  } else if (state.column != 0 && state.row == row && column > state.column) {
    AppendCsi(column - state.column, 'C', out);
  } else {
    out += "\x1b[";
    AppendNumber(row, out);
    out += ';';
    AppendNumber(column, out);
    out += 'H';
  }
  state.column = column;
  state.row = row;
}

void AnsiWriter::MoveAlong(const Cell* wanted, int column, int row, State& state,
                           std::string& out) const {
  // Moving right along this row: rewriting the cells in between is cheaper than a cursor
  // move when they are few and already look as the current pen would write them.
  if (style_.shortestMoves && state.row == row && state.column != 0 && state.column < column) {
    std::string rewrite;
    bool possible = true;
    const Pen& pen = state.pen;
    for (int k = state.column; k < column && possible; ++k) {
      const Cell& w = wanted[k - 1];
      possible = pen.bgKnown && w.bg == pen.bg &&
                 (Blank(w) || (pen.fgKnown && w.fg == pen.fg && w.blink == pen.blink));
      AppendCharacter(w.ch, style_.charset, rewrite);
    }
    std::string move;
    State probe = state;
    MoveTo(column, row, probe, move);
    if (possible && rewrite.size() < move.size()) {
      out += rewrite;
      state.column = column;
      return;
    }
  }
  MoveTo(column, row, state, out);
}

void AnsiWriter::SetPen(const Cell& cell, State& state, std::string& out) const {
  if (!style_.changedPartsOnly) return SetWholePen(cell, state, out);
  const bool visible = !Blank(cell);
  Pen& pen = state.pen;
  std::string params;
  auto add = [&params](const std::string& part) {
    if (!params.empty()) params += ';';
    params += part;
  };
  if (visible && !(pen.fgKnown && pen.fg == cell.fg)) add(Parameters(cell.fg, false));
  if (!(pen.bgKnown && pen.bg == cell.bg)) add(Parameters(cell.bg, true));
  if (visible && pen.blink != cell.blink) add(cell.blink ? "5" : "25");
  if (params.empty()) return;
  out += "\x1b[" + params + "m";
  pen.bg = cell.bg, pen.bgKnown = true;
  if (visible) pen.fg = cell.fg, pen.fgKnown = true, pen.blink = cell.blink;
}

void AnsiWriter::SetWholePen(const Cell& cell, State& state, std::string& out) const {
  Pen& pen = state.pen;
  const std::string bg = Parameters(cell.bg, true);
  const bool bgSame = pen.bgKnown && Parameters(pen.bg, true) == bg;
  // A blank's foreground does not show: once a pen is set, a blank needs its background only.
  if (Blank(cell) && pen.bgKnown) {
    if (bgSame) return;
    out += "\x1b[" + bg + "m";
    pen.bg = cell.bg, pen.fgKnown = false;
    return;
  }
  const std::string fg = Parameters(cell.fg, false);
  const bool blinkSame = Blank(cell) || pen.blink == cell.blink;
  if (bgSame && pen.fgKnown && Parameters(pen.fg, false) == fg && blinkSame) return;
  out += "\x1b[" + fg + ';' + bg;
  if (!blinkSame) out += cell.blink ? ";5" : ";25";
  out += 'm';
  pen.fg = cell.fg, pen.bg = cell.bg, pen.fgKnown = pen.bgKnown = true;
  if (!Blank(cell)) pen.blink = cell.blink;
}

Cell AnsiWriter::PutCell(const Cell& cell, State& state, std::string& out) const {
  SetPen(cell, state, out);
  AppendCharacter(cell.ch, style_.charset, out);
  ++state.column;
  return cell;
}

void AnsiWriter::WriteLastColumn(const Cell* wanted, int row, Cell* shown, State& state,
                                 std::string& out) const {
  const int last = width_;
  // The last column's cell, written into the column before it...
  MoveAlong(wanted, last - 1, row, state, out);
  shown[last - 1] = PutCell(wanted[last - 1], state, out);
  // ...moves over by the blank inserted in front of it, which its neighbour then covers.
  out += '\b';
  state.column = last - 1;
  AppendCsi(1, '@', out);
  shown[last - 2] = PutCell(wanted[last - 2], state, out);
}

void AnsiWriter::DeleteChars(int count, Cell* shown, const State& state, std::string& out) const {
  AppendCsi(count, 'P', out);
  for (int c = state.column; c <= width_; ++c)
    shown[c - 1] = c + count <= width_ ? shown[c - 1 + count] : Cell{U' ', 0, state.pen.bg};
}

void AnsiWriter::InsertChars(int count, Cell* shown, const State& state, std::string& out) const {
  AppendCsi(count, '@', out);
  for (int c = width_; c >= state.column; --c)
    shown[c - 1] = c - count >= state.column ? shown[c - 1 - count] : Cell{U' ', 0, state.pen.bg};
}

}  // namespace term
