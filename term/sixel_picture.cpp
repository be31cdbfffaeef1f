#include "term/sixel_picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "term/cell_picture.h"

namespace term {

namespace {

constexpr int kBand = 6;  // pixel rows a sixel stands for
constexpr int kColours = 256;
constexpr int kShortestRepeat = 4;  // from here "!count" is shorter than the sixels
// A run may paint pixels that did not change, in the colour they show, where that makes the
// picture shorter: at most this many such pixels for each byte it saves, so that a frame
// repaints little besides what changed.
constexpr int kPixelsAByte = 32;
// The most columns with nothing to paint that one run of a colour crosses, and the widest gap
// in one stretch of a colour's pixels: further, a skip is as short.
constexpr int kLongestBridge = 64;
constexpr int kSelection = 3;  // the bytes of "#n", as a register number has one or two digits

using Columns = std::array<uint8_t, kFrameWidth>;

int Digits(int n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// The bytes of count sixels of one value, repeated by the shortest means.
int RunBytes(int count) { return count < kShortestRepeat ? count : 2 + Digits(count); }

void AppendNumber(int n, std::string& out) { out += std::to_string(n); }

void AppendRun(char sixel, int count, std::string& out) {
  if (count >= kShortestRepeat) {
    out += '!';
    AppendNumber(count, out);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

// One colour's pixels of a band in columns first .. last (both with pixels to paint), from the
// cursor standing in column from, as runs of one sixel: each run paints at least the rows the
// colour needs in its columns and only rows it may (the colour's own pixels that did not
// change, and pixels painted over later). Chosen for the fewest bytes, a byte worth
// kPixelsAByte pixels painted that did not change; the skip to the first column paints nothing.
void AppendRuns(const Columns& need, const Columns& may, const Columns& changed, int from,
                int first, int last, int scaleX, std::string& out) {
  struct Step {
    int64_t cost;
    int from;
    uint8_t sixel;
  };
  Step best[kFrameWidth + 1];
  std::fill(best + first, best + last + 2, Step{INT64_MAX, 0, 0});
  best[first].cost = 0;
  for (int x = first; x <= last; ++x) {
    if (best[x].cost == INT64_MAX) continue;
    uint8_t needed = 0, allowed = 0x3f;
    int repainted = 0;  // pixels of the run that did not change
    int lastNeed = x;
    for (int y = x; y <= last; ++y) {
      const auto grown = static_cast<uint8_t>(need[y] & ~needed);
      needed |= need[y];
      allowed &= may[y];
      if ((needed & ~allowed) != 0) break;
      if (need[y] != 0) lastNeed = y;
      if (needed != 0 && y - lastNeed > kLongestBridge) break;
      for (int i = x; grown != 0 && i < y; ++i)
        repainted += std::popcount(static_cast<uint8_t>(grown & ~changed[i]));
      repainted += std::popcount(static_cast<uint8_t>(needed & ~changed[y]));
      const int64_t cost = best[x].cost + int64_t{RunBytes((y + 1 - x) * scaleX)} * kPixelsAByte +
                           int64_t{repainted} * scaleX;
      if (cost < best[y + 1].cost) best[y + 1] = {cost, x, needed};
    }
  }
  Step steps[kFrameWidth];
  int count = 0;
  for (int y = last + 1; y > first; y = best[y].from) steps[count++] = best[y];
  AppendRun('?', (first - from) * scaleX, out);
  for (int at = first; count > 0; --count) {
    const Step& step = steps[count - 1];
    const int end = count > 1 ? steps[count - 2].from : last + 1;
    AppendRun(static_cast<char>('?' + step.sixel), (end - at) * scaleX, out);
    at = end;
  }
}

// What a band's sweeps paint: one colour's pixels in a stretch of columns.
struct Stretch {
  int colour;
  int first, last;
};

// A stretch as planned: where it starts (after band ends, or back at the left edge, or on
// from the stretch before it), its colour, selected where another was, and its sixels.
struct Planned {
  int bandEnds;
  bool back;
  int colour;
  std::string sixels;
};

// One band of the picture: the colour of each of its rows' pixels, and which were sent.
struct Band {
  int rows = 0;
  uint8_t colourAt[kBand][kFrameWidth];
  Columns changed{};
};

// Plans a band's sixels. Its pixels of each colour go in stretches, parted where a colour has
// nothing to paint for more than kLongestBridge columns. Sweeps across the band paint them,
// each going on from where the last stretch ended to the stretch with the shortest way there
// (a skip, and a selection if its colour is another), and back to the left edge when none is
// left to the right. A stretch may paint over the pixels of the stretches after it.
void PlanBand(const Band& band, int scaleX, int& selected, int& bandEnds,
              std::vector<Planned>& plan) {
  std::vector<Stretch> stretches;
  int lastAt[kColours];
  int open[kColours];  // each colour's stretch still growing
  std::fill(lastAt, lastAt + kColours, -1);
  for (int x = 0; x < kFrameWidth; ++x)
    for (int k = 0; k < band.rows; ++k) {
      if ((band.changed[x] & (1 << k)) == 0) continue;
      const int c = band.colourAt[k][x];
      if (lastAt[c] < 0 || x - lastAt[c] > kLongestBridge) {
        open[c] = static_cast<int>(stretches.size());
        stretches.push_back({c, x, x});
      }
      stretches[static_cast<size_t>(open[c])].last = x;
      lastAt[c] = x;
    }
  Columns pending = band.changed;
  std::vector<bool> done(stretches.size(), false);
  int at = 0;  // the column the cursor stands in
  bool back = false;
  for (size_t left = stretches.size(); left > 0;) {
    int pick = -1, shortest = 0;
    for (size_t s = 0; s < stretches.size(); ++s) {
      if (done[s] || stretches[s].first < at) continue;
      const int way = RunBytes((stretches[s].first - at) * scaleX) +
                      (stretches[s].colour == selected ? 0 : kSelection);
      if (pick < 0 || way < shortest) pick = static_cast<int>(s), shortest = way;
    }
    if (pick < 0) {
      at = 0, back = true;
      continue;
    }
    const Stretch& stretch = stretches[static_cast<size_t>(pick)];
    Columns need{}, may{};
    for (int x = stretch.first; x <= stretch.last; ++x) {
      for (int k = 0; k < band.rows; ++k)
        if (band.colourAt[k][x] == stretch.colour) {
          const auto bit = static_cast<uint8_t>(1 << k);
          need[x] |= pending[x] & bit;
          may[x] |= static_cast<uint8_t>(~band.changed[x] & bit);
        }
      may[x] |= pending[x];
    }
    Planned planned{bandEnds, back, stretch.colour, {}};
    AppendRuns(need, may, band.changed, at, stretch.first, stretch.last, scaleX, planned.sixels);
    plan.push_back(std::move(planned));
    for (int x = stretch.first; x <= stretch.last; ++x)
      pending[x] &= static_cast<uint8_t>(~need[x]);
    done[static_cast<size_t>(pick)] = true;
    --left;
    selected = stretch.colour, bandEnds = 0, back = false;
    at = stretch.last + 1;
  }
}

}  // namespace

bool AppendSixel(const Frame& frame, int scaleX, int scaleY, int top, int height,
                 const uint8_t* shown, std::string& out) {
  // Palette entries of one colour share a register, and a pixel that changed to another of
  // them is left as it is: the screen cannot tell them apart.
  uint8_t same[kColours];
  int byColour[kColours];
  auto colourOf = [&](int c) {
    const uint8_t* rgb = frame.palette + c * 3;
    return rgb[0] << 16 | rgb[1] << 8 | rgb[2];
  };
  for (int c = 0; c < kColours; ++c) byColour[c] = c;
  std::stable_sort(byColour, byColour + kColours,
                   [&](int a, int b) { return colourOf(a) < colourOf(b); });
  for (int i = 0; i < kColours; ++i) {
    const int c = byColour[i];
    const bool first = i == 0 || colourOf(byColour[i - 1]) != colourOf(c);
    same[c] = static_cast<uint8_t>(first ? c : same[byColour[i - 1]]);
  }
  std::vector<Planned> plan;
  int selected = -1, bandEnds = 0;
  Band band;
  for (int first = 0; first < height; first += kBand) {
    band.rows = std::min(kBand, height - first);
    band.changed.fill(0);
    for (int k = 0; k < band.rows; ++k) {
      const int row = (top + first + k) / scaleY * kFrameWidth;
      for (int x = 0; x < kFrameWidth; ++x) {
        band.colourAt[k][x] = same[frame.pixels[row + x]];
        if (shown == nullptr || same[shown[row + x]] != same[frame.pixels[row + x]])
          band.changed[x] |= static_cast<uint8_t>(1 << k);
      }
    }
    PlanBand(band, scaleX, selected, bandEnds, plan);
    ++bandEnds;
  }

  // Registers numbered by how often their colour is selected, so that the most selected have
  // the shortest numbers; one for each colour painted, and no more.
  if (plan.empty() && shown != nullptr) return false;
  int selections[kColours] = {};
  int last = -1;
  for (const Planned& planned : plan) {
    if (planned.colour != last) ++selections[planned.colour];
    last = planned.colour;
  }
  int byCount[kColours];
  for (int c = 0; c < kColours; ++c) byCount[c] = c;
  std::stable_sort(byCount, byCount + kColours,
                   [&](int a, int b) { return selections[a] > selections[b]; });
  int registerOf[kColours];
  for (int r = 0; r < kColours; ++r) registerOf[byCount[r]] = r;

  // P2 = 1: the pixels a picture leaves out keep what the screen shows, so that a picture of
  // the pixels that changed is enough. A whole picture says its size.
  out += "\x1bP0;1;0q";
  if (shown == nullptr) {
    out += "\"1;1;";
    AppendNumber(kFrameWidth * scaleX, out);
    out += ';';
    AppendNumber(height, out);
  }
  // xterm takes a register's colour only when it is defined before the sixels that use it,
  // and a definition does not select the register.
  for (int r = 0; r < kColours && selections[byCount[r]] > 0; ++r) {
    out += '#';
    AppendNumber(r, out);
    out += ";2";
    for (int k = 0; k < 3; ++k) {
      out += ';';
      AppendNumber(DacPercent(frame.palette[byCount[r] * 3 + k]), out);
    }
  }
  last = -1;
  for (const Planned& planned : plan) {
    out.append(static_cast<size_t>(planned.bandEnds), '-');
    if (planned.back) out += '$';
    if (planned.colour != last) {
      out += '#';
      AppendNumber(registerOf[planned.colour], out);
    }
    last = planned.colour;
    out += planned.sixels;
  }
  out += "\x1b\\";
  return true;
}

}  // namespace term
