#include "term/sixel_picture.h"

#include <algorithm>

#include "term/cell_picture.h"

namespace term {

namespace {

constexpr int kBand = 6;  // pixel rows a sixel stands for
constexpr int kColours = 256;
constexpr int kShortestRepeat = 4;  // from here "!count" is shorter than the sixels

void AppendNumber(int n, std::string& out) { out += std::to_string(n); }

// count sixels of one value, repeated by the shortest means.
void AppendRun(char sixel, int count, std::string& out) {
  if (count >= kShortestRepeat) {
    out += '!';
    AppendNumber(count, out);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

}  // namespace

void AppendSixel(const Frame& frame, int scaleX, int scaleY, int top, int height,
                 const uint8_t* shown, std::string& out) {
  const int width = kFrameWidth * scaleX;
  auto sourceRow = [&](int row) { return (top + row) / scaleY; };
  auto sent = [&](int i) { return shown == nullptr || shown[i] != frame.pixels[i]; };
  bool used[kColours] = {};
  for (int row = 0; row < height; ++row)
    for (int i = sourceRow(row) * kFrameWidth, x = 0; x < kFrameWidth; ++x, ++i)
      if (sent(i)) used[frame.pixels[i]] = true;
  int registerOf[kColours];
  int registers = 0;

  // P2 = 1: the pixels a picture leaves out keep what the screen shows, so that a picture of
  // the pixels that changed is enough. A whole picture says its size.
  out += "\x1bP0;1;0q";
  if (shown == nullptr) {
    out += "\"1;1;";
    AppendNumber(width, out);
    out += ';';
    AppendNumber(height, out);
  }
  for (int c = 0; c < kColours; ++c) {
    if (!used[c]) continue;
    registerOf[c] = registers++;
    out += '#';
    AppendNumber(registerOf[c], out);
    out += ";2";
    for (int k = 0; k < 3; ++k) {
      out += ';';
      AppendNumber(DacPercent(frame.palette[c * 3 + k]), out);
    }
  }
  // Each colour's sixels across the band; a colour's row is cleared once it has been sent.
  static uint8_t masks[kColours][kFrameWidth];
  for (int band = 0; band * kBand < height; ++band) {
    const int rows = std::min(kBand, height - band * kBand);
    bool inBand[kColours] = {};
    for (int k = 0; k < rows; ++k) {
      const int first = sourceRow(band * kBand + k) * kFrameWidth;
      for (int x = 0; x < kFrameWidth; ++x) {
        if (!sent(first + x)) continue;
        const uint8_t colour = frame.pixels[first + x];
        masks[colour][x] |= static_cast<uint8_t>(1 << k);
        inBand[colour] = true;
      }
    }
    if (band > 0) out += '-';
    bool first = true;
    for (int c = 0; c < kColours; ++c) {
      if (!inBand[c]) continue;
      if (!first) out += '$';
      first = false;
      out += '#';
      AppendNumber(registerOf[c], out);
      // Runs of one sixel over the screen's pixels; the empty run at the end is left out.
      int end = kFrameWidth;
      while (end > 0 && masks[c][end - 1] == 0) --end;
      for (int x = 0; x < end;) {
        int next = x + 1;
        while (next < end && masks[c][next] == masks[c][x]) ++next;
        AppendRun(static_cast<char>('?' + masks[c][x]), (next - x) * scaleX, out);
        x = next;
      }
      std::fill(masks[c], masks[c] + end, 0);
    }
  }
  out += "\x1b\\";
}

}  // namespace term
