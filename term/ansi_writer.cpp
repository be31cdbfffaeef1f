#include "term/ansi_writer.h"

#include <cstdio>

#include "cp437/cp437.h"

namespace term {

namespace {

constexpr int kMaxShift = 4;  // widest sideways move tried with delete/insert character

bool Visible(uint8_t code) { return code != ' ' && code != 0; }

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

struct Wanted {
  uint8_t code;
  int8_t foreground;
  uint8_t background;
  bool blink;
};

Wanted Decode(const uint8_t* cell) {
  return Wanted{cell[0], static_cast<int8_t>(cell[1] & 0x0F),
                static_cast<uint8_t>((cell[1] >> 4) & 7), (cell[1] & 0x80) != 0};
}

// A shown cell already looks like the wanted one when the character and background agree and,
// for a visible character, the foreground and blink too.
bool LooksSame(const uint8_t* cell, uint8_t code, int8_t foreground, uint8_t background,
               bool blink) {
  const Wanted w = Decode(cell);
  if (w.code != code && (Visible(w.code) || Visible(code))) return false;
  if (w.background != background) return false;
  return !Visible(w.code) || (w.foreground == foreground && w.blink == blink);
}

}  // namespace

AnsiWriter::AnsiWriter(int width, int height, Charset charset)
    : width_(width), height_(height), charset_(charset), shown_(width * height) {}

void AnsiWriter::AppendCharacter(uint8_t code, Charset charset, std::string& out) {
  if (charset == Charset::kCp437) {
    // Codes below 20h and 7Fh would act as controls on the caller's terminal.
    out += static_cast<char>(code < 0x20 || code == 0x7F ? ' ' : code);
    return;
  }
  char bytes[4];
  out.append(bytes, static_cast<size_t>(cp437::EncodeUtf8(cp437::Cp437ToUnicode(code), bytes)));
}

void AnsiWriter::MoveTo(int column, int row, State& state, std::string& out) const {
  if (state.column == column && state.row == row) return;
  std::string best;
  // Absolute: ESC [ row ; column H, shortened where the parts are 1.
  best = "\x1b[";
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
  state.column = column;
  state.row = row;
}

void AnsiWriter::SetPen(const Pen& pen, bool visible, State& state, std::string& out) const {
  std::string params;
  auto add = [&params](int n) {
    if (!params.empty()) params += ';';
    AppendNumber(n, params);
  };
  if (visible && pen.foreground != state.pen.foreground)
    add((pen.foreground < 8 ? 30 : 90) + AnsiColour(pen.foreground));
  if (pen.background != state.pen.background)
    add(pen.background == 0 ? 49 : 40 + AnsiColour(pen.background));
  if (visible && pen.blink != state.pen.blink) add(pen.blink ? 5 : 25);
  if (params.empty()) return;
  out += "\x1b[" + params + "m";
  state.pen.background = pen.background;
  if (visible) {
    state.pen.foreground = pen.foreground;
    state.pen.blink = pen.blink;
  }
}

void AnsiWriter::Clear(const uint8_t* cells, std::string& out) {
  // Erase in the background most cells want, so that a blue start-up screen costs no more
  // than a black one.
  int counts[8] = {};
  for (int i = 0; i < width_ * height_; ++i) ++counts[(cells[i * 2 + 1] >> 4) & 7];
  uint8_t background = 0;
  for (uint8_t b = 1; b < 8; ++b)
    if (counts[b] > counts[background]) background = b;
  out += "\x1b[0m";
  state_ = State{};
  Pen pen;
  pen.background = background;
  SetPen(pen, false, state_, out);
  out += "\x1b[H\x1b[2J";
  state_.column = 1;
  state_.row = 1;
  for (Shown& s : shown_) s = Shown{' ', state_.pen};
  known_ = true;
}

void AnsiWriter::MoveAlong(const uint8_t* wanted, int column, int row, State& state,
                           std::string& out) const {
  // Moving right along this row: rewriting the cells in between is cheaper than a cursor
  // move when they are few and already look as the current pen would write them.
  if (state.row == row && state.column != 0 && state.column < column) {
    std::string rewrite;
    bool possible = true;
    for (int k = state.column; k < column && possible; ++k) {
      const Wanted w = Decode(&wanted[(k - 1) * 2]);
      possible = LooksSame(&wanted[(k - 1) * 2], w.code, state.pen.foreground, state.pen.background,
                           state.pen.blink);
      AppendCharacter(w.code, charset_, rewrite);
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

void AnsiWriter::WriteRowChanges(const uint8_t* wanted, int row, Shown* shown, State& state,
                                 std::string& out) const {
  auto same = [&](int c) {
    const Shown& s = shown[c - 1];
    return LooksSame(&wanted[(c - 1) * 2], s.code, s.pen.foreground, s.pen.background, s.pen.blink);
  };
  for (int c = 1; c <= width_; ++c) {
    if (same(c)) continue;
    if (c == width_ && width_ > 1) {
      WriteLastColumn(wanted, row, shown, state, out);
      continue;
    }
    MoveAlong(wanted, c, row, state, out);
    shown[c - 1] = PutCell(&wanted[(c - 1) * 2], state, out);
    // A one-column screen leaves no other way: where the cursor is now differs by terminal.
    if (c == width_) state.column = 0;
  }
}

AnsiWriter::Shown AnsiWriter::PutCell(const uint8_t* cell, State& state, std::string& out) const {
  const Wanted w = Decode(cell);
  SetPen(Pen{w.foreground, w.background, w.blink}, Visible(w.code), state, out);
  AppendCharacter(w.code, charset_, out);
  ++state.column;
  Shown shown{w.code, state.pen};
  if (!Visible(w.code)) shown.pen.foreground = -1;
  return shown;
}

void AnsiWriter::WriteLastColumn(const uint8_t* wanted, int row, Shown* shown, State& state,
                                 std::string& out) const {
  const int last = width_;
  // The last column's cell, written into the column before it...
  MoveAlong(wanted, last - 1, row, state, out);
  shown[last - 1] = PutCell(&wanted[(last - 1) * 2], state, out);
  // ...moves over by the blank inserted in front of it, which its neighbour then covers.
  out += '\b';
  state.column = last - 1;
  AppendCsi(1, '@', out);
  shown[last - 2] = PutCell(&wanted[(last - 2) * 2], state, out);
}

void AnsiWriter::DeleteChars(int count, Shown* shown, const State& state, std::string& out) const {
  AppendCsi(count, 'P', out);
  for (int c = state.column; c <= width_; ++c)
    shown[c - 1] = c + count <= width_ ? shown[c - 1 + count] : Shown{' ', state.pen};
}

void AnsiWriter::InsertChars(int count, Shown* shown, const State& state, std::string& out) const {
  AppendCsi(count, '@', out);
  for (int c = width_; c >= state.column; --c)
    shown[c - 1] = c - count >= state.column ? shown[c - 1 - count] : Shown{' ', state.pen};
}

void AnsiWriter::Update(const uint8_t* cells, int column, int row, std::string& out) {
  if (!known_) Clear(cells, out);
  std::vector<Shown> trial(static_cast<size_t>(width_));
  std::vector<Shown> best(static_cast<size_t>(width_));
  for (int r = 1; r <= height_; ++r) {
    const uint8_t* wanted = &cells[(r - 1) * width_ * 2];
    Shown* shown = &shown_[static_cast<size_t>((r - 1) * width_)];
    int first = 0, last = 0;
    for (int c = 1; c <= width_; ++c) {
      const Shown& s = shown[c - 1];
      if (!LooksSame(&wanted[(c - 1) * 2], s.code, s.pen.foreground, s.pen.background,
                     s.pen.blink)) {
        if (first == 0) first = c;
        last = c;
      }
    }
    if (first == 0) continue;

    std::string bestOut;
    State bestState = state_;
    best.assign(shown, shown + width_);
    WriteRowChanges(wanted, r, best.data(), bestState, bestOut);

    // A stretch that moved sideways by n columns: delete n at its left end and insert n at
    // its right end (or the other way round), then write what is still different.
    for (int n = 1; n <= kMaxShift && n < last - first + 1; ++n) {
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
  MoveAlong(&cells[(row - 1) * width_ * 2], column, row, state_, out);
}

void AnsiWriter::Finish(std::string& out) {
  out += "\x1b[0m";
  state_.pen = Pen{};
}

}  // namespace term
