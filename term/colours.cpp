/*
 * Matches 24-bit colours to the 16 text colours or xterm's 256 and writes them as SGR parameters.
 * The public lookups answer black themselves and pass other colours through Remembered, which runs
 * the full table search only when its cache lacks the colour.
 */
#include "term/colours.h"

#include "vga/vga.h"

namespace term {

namespace {

int Distance(uint32_t a, uint32_t b) {
  const int dr = Red(a) - Red(b), dg = Green(a) - Green(b), db = Blue(a) - Blue(b);
  return dr * dr + dg * dg + db * db;
}

// Takes n from 16 up, as a lower one would index kLevels below zero. For example, 196 leaves 180,
// which splits into levels 5, 0, 0: pure red.
uint32_t XtermColour(int n) {
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  if (n >= 232) return Rgb(8 + 10 * (n - 232), 8 + 10 * (n - 232), 8 + 10 * (n - 232));
  n -= 16;
  return Rgb(kLevels[n / 36], kLevels[n / 6 % 6], kLevels[n % 6]);
}

// The nearest colour of a table, remembered for the colours asked last: a frame has at most
// 256, asked for again and again.
template <uint8_t (*Search)(uint32_t)>
uint8_t Remembered(uint32_t colour) {
  struct Entry {
    // No 24-bit colour equals this value, so an unused entry never matches.
    uint32_t colour = 0xFFFFFFFF;
    uint8_t nearest = 0;
  };
  thread_local Entry entries[1024];
  // The shift leaves the top 10 bits, an index from 0 to 1023. Colours that share an entry evict
  // each other, which costs a new search but never a wrong answer.
  Entry& entry = entries[(colour * 2654435761u) >> 22];
  if (entry.colour != colour) entry = {colour, Search(colour)};
  return entry.nearest;
}

uint8_t SearchTextColour(uint32_t colour) {
  uint8_t best = 1;
  for (uint8_t n = 1; n < vga::kTextColourCount; ++n) {
    const uint8_t* t = vga::kTextColours[n];
    const uint8_t* b = vga::kTextColours[best];
    if (Distance(colour, Rgb(t[0], t[1], t[2])) < Distance(colour, Rgb(b[0], b[1], b[2]))) best = n;
  }
  return best;
}

uint8_t SearchXtermColour(uint32_t colour) {
  int best = kXtermBlack + 1;
  for (int n = kXtermBlack + 1; n < 256; ++n)
    if (Distance(colour, XtermColour(n)) < Distance(colour, XtermColour(best))) best = n;
  return static_cast<uint8_t>(best);
}

}  // namespace

uint8_t NearestTextColour(uint32_t colour) {
  return colour == 0 ? 0 : Remembered<SearchTextColour>(colour);
}

uint8_t NearestXtermColour(uint32_t colour) {
  return colour == 0 ? kXtermBlack : Remembered<SearchXtermColour>(colour);
}

// Appends bare parameters: the caller supplies the escape sequence around them and any separator.
void AppendColourParameters(uint32_t rgb, bool background, Colours colours, bool blackIsDefault,
                            std::string& out) {
  const int base = background ? 40 : 30;
  switch (colours) {
    case Colours::kTrue:
      out += std::to_string(base + 8) + ";2;" + std::to_string(Red(rgb)) + ';' +
             std::to_string(Green(rgb)) + ';' + std::to_string(Blue(rgb));
      return;
    case Colours::k256:
      out += std::to_string(base + 8) + ";5;" + std::to_string(NearestXtermColour(rgb));
      return;
    case Colours::k16: {
      const int n = NearestTextColour(rgb);
      if (background && n == 0 && blackIsDefault) {
        out += "49";
        return;
      }
      // Bright colours lie 60 above the dark ones: text colour 12 is ANSI 1, so 91 as foreground
      // and 101 as background.
      out += std::to_string((n >= 8 ? base + 60 : base) + AnsiColour(n));
      return;
    }
  }
}

}  // namespace term
