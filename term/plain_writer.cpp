#include "term/plain_writer.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace term {

PlainWriter::PlainWriter(int width, int height) : width_(width), height_(height) {}

namespace {

// Code page 437's letters and signs from 80h to AFh, each as the plain text a reader takes for
// it: the letter without its accent, the ligatures spelt out.
constexpr std::string_view kLettersFrom80[] = {
    "C", "u",  "e",  "a", "a", "a", "a", "c", "e", "e", "e", "i",   "i",   "i", "A",   "A",  //
    "E", "ae", "AE", "o", "o", "o", "u", "u", "y", "O", "U", "c",   "L",   "Y", "Pts", "f",  //
    "a", "i",  "o",  "u", "n", "N", "a", "o", "?", "+", "+", "1/2", "1/4", "!", "<<",  ">>"};
constexpr uint8_t kFirstLetter = 0x80;
constexpr uint8_t kSharpS = 0xE1;

}  // namespace

std::string_view PlainWriter::PlainText(uint8_t code) {
  if (code >= kFirstLetter && code < kFirstLetter + std::size(kLettersFrom80))
    return kLettersFrom80[code - kFirstLetter];
  if (code == kSharpS) return "ss";
  // Every other code is one character: PlainCharacter's, each kept in a table of its own.
  static const std::array<char, 256> kSingle = [] {
    std::array<char, 256> single{};
    for (size_t c = 0; c < single.size(); ++c) single[c] = PlainCharacter(static_cast<uint8_t>(c));
    return single;
  }();
  return {&kSingle[code], 1};
}

char PlainWriter::PlainCharacter(uint8_t code) {
  if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
  if (code >= kFirstLetter && code < kFirstLetter + std::size(kLettersFrom80))
    return kLettersFrom80[code - kFirstLetter][0];
  if (code == kSharpS) return 's';
  switch (code) {
    case 0x00:
    case 0xFF:
      return ' ';
    case 0xFE:  // the small square between items
    case 0x07:
    case 0xF9:
    case 0xFA:
      return '*';
    case 0xB3:
    case 0xBA:
      return '|';
    case 0xC4:
    case 0xCD:
      return '-';
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xDB:
      return '#';
    default:
      // The corners and crossings of the box-drawing range, and anything else, plainly.
      return code >= 0xB3 && code <= 0xDA ? '+' : '?';
  }
}

std::string PlainWriter::RowText(const uint8_t* cells, int row) const {
  std::string text;
  const uint8_t* cell = &cells[(row - 1) * width_ * 2];
  for (int c = 1; c < std::max(width_, 2); ++c) text += PlainText(cell[(c - 1) * 2]);
  text.erase(text.find_last_not_of(' ') + 1);
  // Letters spelt out with two make a row longer than its cells: it still stops short of the
  // last column.
  if (text.size() > static_cast<size_t>(std::max(width_ - 1, 1)))
    text.resize(static_cast<size_t>(std::max(width_ - 1, 1)));
  return text;
}

void PlainWriter::RewriteRow(const std::string& text, std::string& out) {
  // Blanks where the row shows more than it should, so that the old text is covered.
  std::string wanted = text;
  if (wanted.size() < shown_.size()) wanted.resize(shown_.size(), ' ');
  std::string shown = shown_;
  shown.resize(wanted.size(), ' ');
  size_t first = 0;
  while (first < wanted.size() && wanted[first] == shown[first]) ++first;
  if (first == wanted.size()) return;
  size_t last = wanted.size() - 1;
  while (wanted[last] == shown[last]) --last;
  // To column first + 1: on over what the row already shows, back over it, or from its
  // start, whichever is shortest.
  const size_t at = static_cast<size_t>(column_ - 1);
  if (at <= first) {
    out.append(wanted, at, first - at);
  } else if (at - first <= first) {
    out.append(at - first, '\b');
  } else {
    out += '\r';
    out.append(wanted, 0, first);
  }
  out.append(wanted, first, last - first + 1);
  column_ = static_cast<int>(last) + 2;
  shown_ = wanted;
}

void PlainWriter::Update(const uint8_t* cells, int, int row, std::string& out) {
  int bottom = std::clamp(row, 1, height_);
  for (int r = height_; r > bottom; --r) {
    if (!RowText(cells, r).empty()) {
      bottom = r;
      break;
    }
  }
  if (row_ == 0) {
    // Wherever the caller's cursor was, the screen starts at the beginning of a line.
    out += '\r';
    row_ = 1;
    column_ = 1;
    shown_.clear();
  }
  // Rows above the far cursor are out of reach of plain text: they stay as they were sent.
  RewriteRow(RowText(cells, row_), out);
  while (row_ < bottom) {
    out += "\r\n";
    ++row_;
    column_ = 1;
    shown_.clear();
    RewriteRow(RowText(cells, row_), out);
  }
}

}  // namespace term
