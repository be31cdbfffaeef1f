#include "term/terminal_query.h"

#include <climits>
#include <cstring>
#include <vector>

namespace term {

namespace {

constexpr char kEsc = '\x1b';

std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers(1, 0);
  for (const char c : text) {
    if (c == ';' || c == ':') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

void TakeCsi(std::string_view parameters, char final, TerminalAnswers& answers, int& reports) {
  const bool question = !parameters.empty() && parameters[0] == '?';
  const std::vector<int> n = Numbers(question ? parameters.substr(1) : parameters);
  if (final == 'c' && question) {
    answers.answered = true;
    for (size_t i = 1; i < n.size(); ++i) answers.sixel = answers.sixel || n[i] == 4;
  } else if (final == 'S' && question && n.size() >= 4 && n[0] == 2 && n[1] == 0) {
    // The sixel geometry read, with status 0 (success): width, then height.
    answers.sixelWidth = n[2];
    answers.sixelHeight = n[3];
  } else if (final == 't' && n.size() >= 3 && n[0] == 6) {
    answers.cellHeight = n[1];
    answers.cellWidth = n[2];
  } else if (final == 't' && n.size() >= 3 && n[0] == 4) {
    answers.areaHeight = n[1];
    answers.areaWidth = n[2];
  } else if (final == 'R' && n.size() == 2 && reports == 0) {
    // The first report: the cursor sent as far as it goes, to the bottom right corner.
    answers.rows = n[0];
    answers.columns = n[1];
    ++reports;
  } else if (final == 'R' && n.size() == 2) {
    answers.utf8 = n[1] == 2;
  }
}

bool Contains(std::string_view text, const char* part) {
  return text.find(part) != std::string_view::npos;
}

// What the picture is sized by when the terminal tells no cell size (ChooseDrawing): the cell
// of its text area where the area parts evenly into its cells, else the room in pixels.
void PictureRoom(const TerminalAnswers& a, TerminalShape& shape) {
  shape.cellWidth = shape.cellHeight = 0;
  const bool area = a.areaWidth > 0 && a.areaHeight > 0;
  if (area && a.columns > 0 && a.rows > 0 && a.areaWidth % a.columns == 0 &&
      a.areaHeight % a.rows == 0) {
    shape.cellWidth = a.areaWidth / a.columns;
    shape.cellHeight = a.areaHeight / a.rows;
    return;
  }
  // Each of the two is a bound of the picture's room (xterm's sixel area is its text area,
  // made no larger than its largest picture).
  const bool sixelArea = a.sixelWidth > 0 && a.sixelHeight > 0;
  if (area || sixelArea) {
    shape.areaWidth = std::min(area ? a.areaWidth : INT_MAX, sixelArea ? a.sixelWidth : INT_MAX);
    shape.areaHeight = std::min(area ? a.areaHeight : INT_MAX, sixelArea ? a.sixelHeight : INT_MAX);
  } else if (a.sixel) {
    shape.areaWidth = shape.columns * kVt340CellWidth;
    shape.areaHeight = shape.rows * kVt340CellHeight;
  }
}

}  // namespace

std::string_view QueryBytes() {
  static constexpr char kQuery[] =
      "\x1b[16t\x1b[14t\x1b[?2;1;0S\x1b"
      "7\x1b[999;999H\x1b[6n\x1b"
      "8"
      "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m"
      "\r\xe2\x94\x80\x1b[6n\r\x1b[K"
      "\x1b[c";
  return std::string_view(kQuery, sizeof kQuery - 1);
}

TerminalAnswers ParseAnswers(std::string_view bytes) {
  TerminalAnswers answers;
  int reports = 0;  // cursor position reports so far
  size_t i = 0;
  while (i + 1 < bytes.size()) {
    if (bytes[i] != kEsc) {
      ++i;
      continue;
    }
    if (bytes[i + 1] == '[') {
      size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
      if (end == bytes.size()) break;
      TakeCsi(bytes.substr(i + 2, end - i - 2), bytes[end], answers, reports);
      i = end + 1;
    } else if (bytes[i + 1] == 'P') {
      const size_t end = bytes.find("\x1b\\", i + 2);
      if (end == std::string_view::npos) break;
      // "1$r" and the SGR as the terminal keeps it; a terminal without 24-bit colour drops
      // the colour or keeps the nearest of its own.
      const std::string_view reply = bytes.substr(i + 2, end - i - 2);
      if (reply.substr(0, 3) == "1$r" && (Contains(reply, ":1:2:3") || Contains(reply, ";1;2;3")))
        answers.trueColour = true;
      i = end + 2;
    } else {
      i += 2;
    }
  }
  return answers;
}

DrawingChoice ChooseDrawing(RenderOption option, const TerminalFacts& facts) {
  const TerminalAnswers& a = facts.answers;
  DrawingChoice choice;
  TerminalShape& shape = choice.shape;
  shape.utf8 = a.utf8 ? *a.utf8 : (!facts.door && facts.localeUtf8);
  switch (option) {
    case RenderOption::kSixel:
      choice.drawing = Drawing::kSixel;
      break;
    case RenderOption::kCells:
      choice.drawing = Drawing::kCells;
      break;
    case RenderOption::kCp437:
      choice.drawing = Drawing::kCp437;
      break;
    case RenderOption::kAuto: {
      const bool slow = facts.bps > 0 && facts.bps < kPictureBps;
      choice.drawing = !facts.ansi || slow ? Drawing::kCp437
                       : a.sixel           ? Drawing::kSixel
                       : shape.utf8        ? Drawing::kCells
                                           : Drawing::kCp437;
      break;
    }
  }
  if (facts.givenColumns > 0 && facts.givenRows > 0) {
    shape.columns = facts.givenColumns;
    shape.rows = facts.givenRows;
  } else if (a.columns > 0 && a.rows > 0) {
    shape.columns = a.columns;
    shape.rows = a.rows;
  }
  shape.cellWidth = a.cellWidth;
  shape.cellHeight = a.cellHeight;
  if (shape.cellWidth <= 0 || shape.cellHeight <= 0) PictureRoom(a, shape);
  // The environment speaks for the terminal the program was started in, not for a caller's.
  const char* colorTerm = facts.door ? nullptr : facts.colorTerm;
  const char* term = facts.door ? nullptr : facts.term;
  const bool envTrue = colorTerm != nullptr && (std::strcmp(colorTerm, "truecolor") == 0 ||
                                                std::strcmp(colorTerm, "24bit") == 0);
  if (choice.drawing == Drawing::kCp437) {
    shape.colours = Colours::k16;
  } else if (a.trueColour || envTrue) {
    shape.colours = Colours::kTrue;
  } else if (choice.drawing == Drawing::kCells ||
             (term != nullptr && std::strstr(term, "256color") != nullptr)) {
    // Nearly every terminal that takes UTF-8 takes the 256 colours as well.
    shape.colours = Colours::k256;
  }
  shape = Bounded(shape);
  return choice;
}

}  // namespace term
