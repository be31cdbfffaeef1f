// The capture tool's picture timeline on a screen of two cells: when a picture starts and
// ends, which blink phase it is drawn in, and what is merged or split.
#include "bannerad/hosts/capture/text_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bannerad;

namespace {

// One call of the timeline's sink, as the tests compare it. It keeps the characters without their
// attributes, so the blink phase is checked through blinkShown alone.
struct Picture {
  std::string cells;
  bool blinkShown;
  uint16_t hundredths;
  bool last;
  bool operator==(const Picture&) const = default;
};

// Lets GoogleTest print a picture in readable form when the lists of a case differ.
std::ostream& operator<<(std::ostream& out, const Picture& p) {
  return out << "{" << p.cells << (p.blinkShown ? " shown " : " hidden ") << p.hundredths
             << (p.last ? " last}" : "}");
}

// Two cells; a capital letter blinks (attribute 87h), any other character does not (07h).
std::string Cells(const char* text) {
  // Builds character and attribute pairs as the console keeps them: "Ab" becomes 'A', 87h, 'b',
  // 07h.
  std::string cells;
  for (const char* c = text; *c != '\0'; ++c) {
    cells += *c;
    cells += (*c >= 'A' && *c <= 'Z') ? '\x87' : '\x07';
  }
  return cells;
}

// A screen handed to the timeline at a time in milliseconds. The text must be two characters long,
// since PicturesOf makes a timeline of 2 x 1 cells.
struct Shown {
  uint64_t ms;
  const char* text;
};

struct TimelineCase {
  const char* what;
  std::vector<Shown> shown;
  uint64_t endMs;
  std::vector<Picture> pictures;  // cells as the text given to Shown
};

// Plays a case through a fresh timeline and collects what its sink receives, so no blink phase or
// rest of a hundredth carries over between cases.
std::vector<Picture> PicturesOf(const TimelineCase& c) {
  std::vector<Picture> got;
  TextTimeline timeline(2, 1,
                        [&](const uint8_t* cells, bool blinkShown, uint16_t hundredths, bool last) {
                          std::string text;
                          for (int i = 0; i < 2; ++i) text += static_cast<char>(cells[2 * i]);
                          got.push_back({text, blinkShown, hundredths, last});
                          return true;
                        });
  // The string from Cells lives only until this statement ends, so the pointer is good for the
  // length of the Show call and no longer.
  for (const Shown& s : c.shown)
    EXPECT_TRUE(timeline.Show(reinterpret_cast<const uint8_t*>(Cells(s.text).data()), s.ms));
  EXPECT_TRUE(timeline.Finish(c.endMs));
  return got;
}

TEST(TextTimeline, PicturesLastUntilTheScreenLooksDifferent) {
  // The expected lengths are differences of times rounded down to hundredths, so roundings never
  // pile up. Changes at 0, 5 and 15 ms with the end at 30 fall on 0, 0, 1 and 3, which gives 0, 1
  // and 2. The blink's 228, 456, 684 and 913 ms fall on 22, 45, 68 and 91, which gives 22, 23, 23,
  // 23 and 9 up to 100.
  const TimelineCase cases[] = {
      {"one picture a frame, each until the next",
       {{0, "ab"}, {200, "bc"}, {400, "cd"}},
       600,
       {{"ab", true, 20, false}, {"bc", true, 20, false}, {"cd", true, 20, true}}},
      {"identical frames are one picture with their time summed",
       {{0, "ab"}, {200, "ab"}, {400, "cd"}, {600, "cd"}},
       800,
       {{"ab", true, 40, false}, {"cd", true, 40, true}}},
      {"a screen replaced at the same moment is never a picture",
       {{0, "xx"}, {0, "ab"}, {200, "cd"}},
       400,
       {{"ab", true, 20, false}, {"cd", true, 20, true}}},
      {"a run of no length is one picture of no length", {{0, "ab"}}, 0, {{"ab", true, 0, true}}},
      {"delays are whole hundredths that add up to the run",
       {{0, "ab"}, {5, "cd"}, {15, "ef"}},
       30,
       {{"ab", true, 0, false}, {"cd", true, 1, false}, {"ef", true, 2, true}}},
      // The blink changes phase every 16 refreshes of 900 x 449 dots at 28.322 MHz:
      // 228.289 ms, so at 228, 456, 684 and 913 ms in whole milliseconds.
      {"a blinking screen alternates at the VGA's blink rate",
       {{0, "Ab"}},
       1000,
       {{"Ab", true, 22, false},
        {"Ab", false, 23, false},
        {"Ab", true, 23, false},
        {"Ab", false, 23, false},
        {"Ab", true, 9, true}}},
      {"a blinking cell arriving in the hidden phase comes hidden",
       {{0, "ab"}, {300, "Ab"}, {500, "ab"}},
       600,
       {{"ab", true, 30, false},
        {"Ab", false, 15, false},
        {"Ab", true, 5, false},
        {"ab", true, 10, true}}},
      {"without a blinking cell the blink changes nothing",
       {{0, "ab"}, {300, "ab"}},
       1000,
       {{"ab", true, 100, true}}},
      {"a picture longer than a GIF frame holds is split",
       {{0, "ab"}},
       700000,
       {{"ab", true, 65535, false}, {"ab", true, 4465, true}}},
  };
  for (const TimelineCase& c : cases) EXPECT_EQ(PicturesOf(c), c.pictures) << c.what;
}

TEST(TextTimeline, AFailingSinkStopsTheTimeline) {
  int calls = 0;
  TextTimeline timeline(2, 1, [&](const uint8_t*, bool, uint16_t, bool) {
    ++calls;
    return false;
  });
  const std::string ab = Cells("ab"), cd = Cells("cd");
  EXPECT_TRUE(timeline.Show(reinterpret_cast<const uint8_t*>(ab.data()), 0));
  // The first Show only starts a picture. This one ends it by looking different, so the sink is
  // called here for the first time and its false comes back as the result.
  EXPECT_FALSE(timeline.Show(reinterpret_cast<const uint8_t*>(cd.data()), 200));
  EXPECT_EQ(calls, 1);
}

}  // namespace
