// A small terminal screen for tests, which acts on what a writer sends: printable characters
// in UTF-8 or code page 437, CR, LF, BS, and the CSI sequences the ANSI writer uses (cursor
// moves, erase, insert and delete character, colours). Anything else is a test failure.
//
// Terminals differ after a character is written into the last column, and the screen can be
// either kind: kDeferred keeps the cursor there with a wrap pending (VT100, xterm), kImmediate
// moves it to the next row at once (BBS terminals, ANSI.SYS), scrolling on the bottom row.
// It counts the writes into the last column and the scrolls, which the writers must avoid.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cp437/cp437.h"
#include "term/colours.h"

namespace term {

enum class Wrap : uint8_t { kDeferred, kImmediate };

struct VtScreen {
  struct Cell {
    char32_t ch = ' ';
    int fg = -1, bg = 0;  // ANSI colour numbers; bg 0 = default
    bool blink = false;
  };

  VtScreen(int width, int height, Wrap wrap = Wrap::kDeferred, bool utf8 = true)
      : w(width), h(height), wrap(wrap), utf8(utf8), cells(static_cast<size_t>(width * height)) {}

  int w, h;
  Wrap wrap;
  bool utf8;  // else every byte is a code page 437 character
  std::vector<Cell> cells;
  int x = 0, y = 0;
  bool pendingWrap = false;
  int lastColumnWrites = 0;
  int scrolls = 0;
  Cell pen;

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i += 2;
        std::vector<int> params{0};
        while (i < bytes.size() && (bytes[i] == ';' || (bytes[i] >= '0' && bytes[i] <= '9'))) {
          if (bytes[i] == ';')
            params.push_back(0);
          else
            params.back() = params.back() * 10 + (bytes[i] - '0');
          ++i;
        }
        ASSERT_LT(i, bytes.size()) << "a CSI sequence cut short";
        Csi(bytes[i++], params);
      } else if (b == '\r') {
        x = 0, pendingWrap = false, ++i;
      } else if (b == '\n') {
        pendingWrap = false, ++i;
        LineFeed();
      } else if (b == '\b') {
        x = x > 0 ? x - 1 : 0, pendingWrap = false, ++i;
      } else if (b < 0x20 || b == 0x7F) {
        ADD_FAILURE() << "control byte " << int{b};
        ++i;
      } else if (!utf8) {
        Put(cp437::Cp437ToUnicode(b)), ++i;
      } else {
        char32_t cp = b;
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (extra) cp = b & (0x3F >> extra);
        for (++i; extra-- > 0 && i < bytes.size(); ++i)
          cp = (cp << 6) | (static_cast<uint8_t>(bytes[i]) & 0x3F);
        Put(cp);
      }
    }
  }

  void LineFeed() {
    if (y < h - 1) {
      ++y;
      return;
    }
    ++scrolls;
    std::move(cells.begin() + w, cells.end(), cells.begin());
    std::fill(cells.end() - w, cells.end(), Blank());
  }

  void Put(char32_t cp) {
    if (pendingWrap) {
      x = 0, pendingWrap = false;
      LineFeed();
    }
    Cell c = pen;
    c.ch = cp;
    cells[static_cast<size_t>(y * w + x)] = c;
    if (x < w - 1) {
      ++x;
      return;
    }
    ++lastColumnWrites;
    if (wrap == Wrap::kDeferred) {
      pendingWrap = true;
    } else {
      x = 0;
      LineFeed();
    }
  }

  Cell Blank() const {
    Cell c;
    c.bg = pen.bg;
    return c;
  }

  void Csi(char f, const std::vector<int>& p) {
    const int n = p[0] == 0 ? 1 : p[0];
    pendingWrap = false;
    Cell* row = &cells[static_cast<size_t>(y * w)];
    switch (f) {
      case 'A':
        y = std::max(0, y - n);
        break;
      case 'B':
        y = std::min(h - 1, y + n);
        break;
      case 'C':
        x = std::min(w - 1, x + n);
        break;
      case 'D':
        x = std::max(0, x - n);
        break;
      case 'H':
        y = std::clamp(p[0], 1, h) - 1;
        x = p.size() > 1 ? std::clamp(p[1], 1, w) - 1 : 0;
        break;
      case 'J':
        for (Cell& c : cells) c = Blank();
        break;
      case 'P':
        for (int c = x; c < w; ++c) row[c] = c + n < w ? row[c + n] : Blank();
        break;
      case '@':
        for (int c = w - 1; c >= x; --c) row[c] = c - n >= x ? row[c - n] : Blank();
        break;
      case 'm':
        for (int v : p) {
          if (v == 0)
            pen = Cell{};
          else if (v >= 30 && v <= 37)
            pen.fg = v - 30;
          else if (v >= 90 && v <= 97)
            pen.fg = v - 90 + 8;
          else if (v >= 40 && v <= 47)
            pen.bg = v - 40;
          else if (v == 49)
            pen.bg = 0;
          else if (v == 5)
            pen.blink = true;
          else if (v == 25)
            pen.blink = false;
          else
            ADD_FAILURE() << "SGR " << v;
        }
        break;
      default:
        ADD_FAILURE() << "CSI " << f;
    }
  }

  // The text of a row, trailing blanks dropped, each character as UTF-8.
  std::string RowText(int r) const {
    std::string text;
    for (int c = 0; c < w; ++c) {
      char bytes[4];
      text.append(bytes, static_cast<size_t>(cp437::EncodeUtf8(
                             cells[static_cast<size_t>((r - 1) * w + c)].ch, bytes)));
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

// Whether the screen shows cells (character code and attribute, as the console keeps them)
// with the cursor on (column, row); the first difference is reported.
inline testing::AssertionResult Shows(const VtScreen& vt, const uint8_t* cells, int column,
                                      int row) {
  for (int i = 0; i < vt.w * vt.h; ++i) {
    const uint8_t code = cells[i * 2], attribute = cells[i * 2 + 1];
    const VtScreen::Cell& c = vt.cells[static_cast<size_t>(i)];
    const char32_t want = code == 0 ? U' ' : cp437::Cp437ToUnicode(code);
    const std::string where =
        " at column " + std::to_string(i % vt.w + 1) + ", row " + std::to_string(i / vt.w + 1);
    if (c.ch != want)
      return testing::AssertionFailure() << "character U+" << std::hex << uint32_t{c.ch}
                                         << " for U+" << uint32_t{want} << std::dec << where;
    if (c.bg != AnsiColour(attribute >> 4))
      return testing::AssertionFailure() << "background " << c.bg << where;
    if (want != U' ' && c.fg != (attribute & 8) + AnsiColour(attribute))
      return testing::AssertionFailure() << "foreground " << c.fg << where;
    if (want != U' ' && c.blink != ((attribute & 0x80) != 0))
      return testing::AssertionFailure() << "blink" << where;
  }
  if (vt.pendingWrap) return testing::AssertionFailure() << "a wrap is pending";
  if (vt.x + 1 != column || vt.y + 1 != row)
    return testing::AssertionFailure()
           << "cursor at " << vt.x + 1 << "," << vt.y + 1 << " for " << column << "," << row;
  return testing::AssertionSuccess();
}

}  // namespace term
