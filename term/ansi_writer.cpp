#include "term/ansi_writer.h"

#include <algorithm>

#include "term/colours.h"

namespace term {

AnsiWriter::Style AnsiWriter::TextScreenStyle(Charset charset) {
  Style style;
  style.charset = charset;
  return style;
}

AnsiWriter::Style AnsiWriter::PictureStyle(Colours colours) {
  Style style;
  style.colours = colours;
  style.blackIsDefault = false;
  style.clearsFirst = false;
  style.shortestMoves = false;
  style.changedPartsOnly = false;
  style.blanksByBackground = false;
  style.sparesLastColumn = false;
  style.updatesStandAlone = true;
  style.maxShift = 0;
  return style;
}

AnsiWriter::AnsiWriter(int width, int height, const Style& style)
    : width_(width), height_(height), style_(style), shown_(static_cast<size_t>(width * height)) {}

bool AnsiWriter::Same(const Cell& wanted, const Cell& shown) const {
  if (!known_) return false;
  if (!style_.blanksByBackground) return wanted == shown;
  // A shown cell already looks like the wanted one when the character and background agree
  // and, for a visible character, the foreground and blink too.
  if (wanted.ch != shown.ch && !(Blank(wanted) && Blank(shown))) return false;
  if (wanted.bg != shown.bg) return false;
  return Blank(wanted) || (wanted.fg == shown.fg && wanted.blink == shown.blink);
}

void AnsiWriter::Clear(const Cell* cells, std::string& out) {
  // Erase in the background most cells want, so that a blue start-up screen costs no more
  // than a black one.
  int counts[16] = {};
  for (int i = 0; i < width_ * height_; ++i) ++counts[NearestTextColour(cells[i].bg)];
  int background = 0;
  for (int b = 1; b < 16; ++b)
    if (counts[b] > counts[background]) background = b;
  out += "\x1b[0m";
  state_ = State{ResetPen()};
  SetPen(Cell{U' ', 0, TextColourRgb(background)}, state_, out);
  out += "\x1b[H\x1b[2J";
  state_.column = 1;
  state_.row = 1;
  for (Cell& s : shown_) s = Cell{U' ', 0, state_.pen.bg};
  known_ = true;
}

void AnsiWriter::WriteRowChanges(const Cell* wanted, int row, Cell* shown, State& state,
                                 std::string& out) const {
  for (int c = 1; c <= width_; ++c) {
    if (Same(wanted[c - 1], shown[c - 1])) continue;
    if (c == width_ && width_ > 1 && style_.sparesLastColumn) {
      WriteLastColumn(wanted, row, shown, state, out);
      continue;
    }
    MoveAlong(wanted, c, row, state, out);
    shown[c - 1] = PutCell(wanted[c - 1], state, out);
    // After the last column terminals differ on where the cursor is.
    if (c == width_) state.column = 0;
  }
}

void AnsiWriter::Update(const uint8_t* cells, int column, int row, std::string& out) {
  wanted_.resize(static_cast<size_t>(width_ * height_));
  CellsOfTextScreen(cells, wanted_.size(), wanted_.data());
  Update(wanted_.data(), column, row, out);
}

void AnsiWriter::Update(const Cell* cells, int column, int row, std::string& out) {
  if (style_.updatesStandAlone) {
    // Colours and cursor are set afresh; blink is left as the last update set it, as nothing
    // but this writer turns it on.
    const bool blink = state_.pen.blink;
    state_ = State{};
    state_.pen.blink = blink;
  }
  if (!known_ && style_.clearsFirst) Clear(cells, out);
  std::vector<Cell> trial(static_cast<size_t>(width_));
  std::vector<Cell> best(static_cast<size_t>(width_));
  for (int r = 1; r <= height_; ++r) {
    const Cell* wanted = &cells[(r - 1) * width_];
    Cell* shown = &shown_[static_cast<size_t>((r - 1) * width_)];
    int first = 0, last = 0;
    for (int c = 1; c <= width_; ++c)
      if (!Same(wanted[c - 1], shown[c - 1])) {
        if (first == 0) first = c;
        last = c;
      }
    if (first == 0) continue;

    std::string bestOut;
    State bestState = state_;
    best.assign(shown, shown + width_);
    WriteRowChanges(wanted, r, best.data(), bestState, bestOut);

    // A stretch that moved sideways by n columns: delete n at its left end and insert n at
    // its right end (or the other way round), then write what is still different.
    for (int n = 1; n <= style_.maxShift && n < last - first + 1; ++n) {
      for (bool left : {true, false}) {
        std::string trialOut;
        State trialState = state_;
        trial.assign(shown, shown + width_);
        MoveTo(first, r, trialState, trialOut);
        if (left) {
          DeleteChars(n, trial.data(), trialState, trialOut);
          if (last < width_) {
            MoveTo(last - n + 1, r, trialState, trialOut);
            InsertChars(n, trial.data(), trialState, trialOut);
          }
        } else {
          InsertChars(n, trial.data(), trialState, trialOut);
          if (last < width_) {
            MoveTo(last + 1, r, trialState, trialOut);
            DeleteChars(n, trial.data(), trialState, trialOut);
          }
        }
        WriteRowChanges(wanted, r, trial.data(), trialState, trialOut);
        if (trialOut.size() < bestOut.size()) {
          bestOut.swap(trialOut);
          bestState = trialState;
          best.swap(trial);
        }
      }
    }
    out += bestOut;
    state_ = bestState;
    std::copy(best.begin(), best.end(), shown);
  }
  known_ = true;
  if (column != 0) MoveAlong(&cells[(row - 1) * width_], column, row, state_, out);
}

void AnsiWriter::Finish(std::string& out) {
  out += "\x1b[0m";
  state_.pen = ResetPen();
}

}  // namespace term
