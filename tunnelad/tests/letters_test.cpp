#include "tunnelad/letters.h"

#include <memory>
#include <vector>

#include "tunnelad/content.h"
#include "tunnelad/font.h"
#include "tunnelad/scroller.h"
#include "tunnelad/tests/screen_fixture.h"

namespace tunnelad {

namespace {

class LettersTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    BuildScrollText(*scroller, kBuiltInBoard);
    BuildRotationTables(*letters);
    ReadMessageList(*letters, kBuiltInBoard);
  }

  // A pass as the frame loop paces it: three retrace waits.
  void Pass() {
    for (int i = 0; i < 3; ++i) host.Tick();
  }

  std::unique_ptr<Letters> letters = std::make_unique<Letters>();
  std::unique_ptr<Scroller> scroller = std::make_unique<Scroller>();
};

uint8_t GlyphPixel(int px, int py) { return uint8_t((py + 4) * 8 + (px + 4)); }

TEST_F(LettersTest, MessagesCycleFromOneToThirteen) {
  EXPECT_EQ(letters->messageCount, 13);
  for (int load = 1; load <= 27; ++load) {
    LoadNextMessage(*letters, *scroller);
    EXPECT_EQ(letters->messageIndex, (load - 1) % 13 + 1) << "load " << load;
  }
}

TEST_F(LettersTest, LoadSamplesGlyphsInReadingOrder) {
  LoadNextMessage(*letters, *scroller);  // "  ELM-FoRGE "
  const Text& message = kBuiltInBoard.messages[0];
  for (int i = 0; i < kDrawnSlots; ++i) {
    const LetterSlot& slot = letters->slots[i];
    uint8_t code = i < message.length ? uint8_t(message.chars[i]) : ' ';
    std::vector<uint8_t> expected;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (kFont8x8[code][y] & (0x80 >> x)) expected.push_back(uint8_t(y * 8 + x));
    ASSERT_EQ(std::vector<uint8_t>(slot.glyphPixel, slot.glyphPixel + slot.count), expected)
        << "slot " << i;
  }
  EXPECT_EQ(letters->slots[0].count, 0) << "a space has no dots";
}

TEST_F(LettersTest, ShortMessageLeavesNoTailOfALongerOne) {
  for (int i = 0; i < 7; ++i) LoadNextMessage(*letters, *scroller);  // message 7 after message 6
  const Text& message = kBuiltInBoard.messages[6];
  ASSERT_LT(message.length, kDrawnSlots);
  for (int i = message.length; i < kDrawnSlots; ++i)
    EXPECT_EQ(letters->slots[i].count, 0) << "slot " << i;
}

TEST_F(LettersTest, LoadPutsTheScrollersCharacterBack) {
  struct {
    int16_t scrollPos;
    uint8_t cellCode;  // what cell 0 of the scratch row shows after the load
  } cases[] = {{2, 'C'}, {1, ' '}, {282, ' '}};  // past the end the message's own space stays
  for (auto c : cases) {
    scroller->scrollPos = c.scrollPos;
    FillBox(0, 0, 7, 7, 9);
    LoadNextMessage(*letters, *scroller);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(GetPixel(int16_t(x), int16_t(y)),
                  (kFont8x8[c.cellCode][y] & (0x80 >> x)) ? 255 : 0)
            << "scrollPos " << c.scrollPos;
  }
}

TEST_F(LettersTest, WorkedExampleAtRest) {
  StartLetterCycle(*letters);
  letters->cycle.z = 128;
  letters->cycle.s = 0.845905f;
  letters->cycle.c = -0.533334f;
  LetterSlot& slot = letters->slots[0];
  slot.count = 2;
  slot.glyphPixel[0] = GlyphPixel(3, -4);
  slot.glyphPixel[1] = GlyphPixel(1, 0);
  slot.angle = kSpinPeriod - 1;  // the next draw uses index 0

  DrawLetters(*letters);
  EXPECT_EQ(slot.angle, 0);
  EXPECT_EQ(slot.rx[0], 8) << "7.5 goes to the even 8";
  EXPECT_EQ(slot.ry[0], -19);
  EXPECT_EQ(slot.rx[1], 2) << "2.5 goes to the even 2";
  EXPECT_EQ(slot.ry[1], 0);
  EXPECT_EQ(GetPixel(68, 81), 156);
  EXPECT_EQ(GetPixel(62, 100), 156);

  DrawLetters(*letters);
  EXPECT_EQ(slot.rx[0], 8);
  EXPECT_EQ(slot.ry[0], -18);
  EXPECT_EQ(GetPixel(68, 81), 0) << "the old dot is erased";
}

TEST_F(LettersTest, DotsGoOnlyOnFreePixelsAndEraseOnlyTheirOwn) {
  StartLetterCycle(*letters);
  LetterSlot& slot = letters->slots[0];
  slot.count = 1;
  slot.glyphPixel[0] = GlyphPixel(1, 0);
  slot.angle = kSpinPeriod - 1;  // index 0 lands the dot at (62, 100)
  PutPixel(62, 100, 5);          // a tunnel dot is there
  DrawLetters(*letters);
  EXPECT_EQ(GetPixel(62, 100), 5);
  // The dot's recorded place was taken over by someone else: the erase leaves it.
  slot.angle = kSpinPeriod - 1;
  PutPixel(62, 100, 0);
  DrawLetters(*letters);
  ASSERT_EQ(GetPixel(62, 100), 156);
  PutPixel(62, 100, 210);
  slot.angle = 50;
  DrawLetters(*letters);
  EXPECT_EQ(GetPixel(62, 100), 210);
}

TEST_F(LettersTest, EverySlotSpinsTogetherFromIndexOne) {
  LoadNextMessage(*letters, *scroller);
  StartLetterCycle(*letters);
  DrawLetters(*letters);
  for (int i = 0; i < kDrawnSlots; ++i) EXPECT_EQ(letters->slots[i].angle, 1) << "slot " << i;
  for (int frame = 2; frame <= 100; ++frame) DrawLetters(*letters);
  for (int i = 0; i < kDrawnSlots; ++i) EXPECT_EQ(letters->slots[i].angle, 0) << "slot " << i;
  EXPECT_FLOAT_EQ(letters->cosT[0], 2.5f);
  EXPECT_FLOAT_EQ(letters->sinT[0], 0.0f);
}

// One frame of the cycle as the loop runs it, reduced to what the tests look at.
struct Frame {
  int16_t z;
  bool zooming, switchPending;
  float time;
};

class CycleTest : public LettersTest {
 protected:
  // Runs the cycle from its start, at the given time of day, for the given number of passes.
  std::vector<Frame> Run(const char* start, int passes) {
    uint32_t t;
    EXPECT_TRUE(ParseTimeOfDay(start, t));
    host = HeadlessHost(t);
    StartDisplay(host);
    EXPECT_TRUE(EnterGraphicsMode());
    LoadNextMessage(*letters, *scroller);
    StartLetterCycle(*letters);
    std::vector<Frame> frames;
    for (int i = 0; i < passes; ++i) {
      Pass();
      StepLetterCycle(*letters);
      DrawLetters(*letters);
      const LetterCycle& c = letters->cycle;
      frames.push_back({c.z, c.zooming, c.switchPending, ClockSeconds(ReadClock())});
      ApplyPendingSwitch(*letters, *scroller);
    }
    return frames;
  }

  // Consecutive frames drawn at each z, as (z, frames) runs.
  static std::vector<std::pair<int16_t, int>> Runs(const std::vector<Frame>& frames) {
    std::vector<std::pair<int16_t, int>> runs;
    for (const Frame& f : frames) {
      if (!runs.empty() && runs.back().first == f.z)
        ++runs.back().second;
      else
        runs.push_back({f.z, 1});
    }
    return runs;
  }

  // Passes in the hold that starts at the given run.
  static int HoldPasses(const std::vector<Frame>& frames, int16_t z, int which) {
    auto runs = Runs(frames);
    int seen = 0;
    for (auto& r : runs)
      if (r.first == z && r.second > 1 && seen++ == which) return r.second;
    return -1;
  }
};

TEST_F(CycleTest, StretchCycleFrameCounts) {
  std::vector<Frame> frames = Run("12:00:00.00", 500);
  auto runs = Runs(frames);
  // First hold at 127, zoom out 126..96 (31 frames), the switch frame at 95, zoom in 96..128
  // (33 frames) and a hold at 128, then zoom out from 127.
  ASSERT_GE(runs.size(), 70u);
  EXPECT_EQ(runs[0].first, 127);
  for (int i = 1; i <= 31; ++i) ASSERT_EQ(runs[i], std::make_pair(int16_t(127 - i), 1)) << i;
  EXPECT_EQ(runs[32], std::make_pair(int16_t(95), 1));
  for (int i = 0; i < 32; ++i) ASSERT_EQ(runs[33 + i], std::make_pair(int16_t(96 + i), 1)) << i;
  EXPECT_EQ(runs[65].first, 128);
  for (int i = 1; i <= 32; ++i) ASSERT_EQ(runs[65 + i], std::make_pair(int16_t(128 - i), 1)) << i;
  EXPECT_EQ(runs[98].first, 95);

  int switches = 0;
  for (const Frame& f : frames) switches += f.switchPending;
  EXPECT_EQ(switches, 3);  // 6 s hold, 65 frames, 4 s, 65, 4 s, the third switch
  EXPECT_EQ(letters->messageIndex, 4);
}

TEST_F(CycleTest, HoldsEndOnTheFirstFrameAfterTheirTime) {
  std::vector<Frame> frames = Run("12:00:00.00", 400);
  float start = 43200.0f;
  // The first frame that zooms is the first whose time passed start + 6.
  size_t first = 0;
  while (!frames[first].zooming) ++first;
  EXPECT_GT(frames[first].time, start + 6.0f);
  EXPECT_LE(frames[first - 1].time, start + 6.0f);
  EXPECT_EQ(frames[first].z, 127) << "the frame a hold ends is still drawn at the hold's z";

  // The second hold: 4 s from the frame that reached 128.
  size_t reached = first;
  while (frames[reached].z != 128) ++reached;
  size_t ends = reached + 1;
  while (!frames[ends].zooming) ++ends;
  EXPECT_GT(frames[ends].time, frames[reached].time + 4.0f);
  EXPECT_LE(frames[ends - 1].time, frames[reached].time + 4.0f);
}

TEST_F(CycleTest, HoldAcrossMidnightLastsTheSame) {
  // 6 s after 23:59:57 is three seconds into the next day.
  int atNoon = HoldPasses(Run("12:00:00.00", 300), 127, 0);
  int acrossMidnight = HoldPasses(Run("23:59:57.00", 300), 127, 0);
  EXPECT_GT(atNoon, 100);
  EXPECT_EQ(acrossMidnight, atNoon);
  int laterNoon = HoldPasses(Run("12:00:00.00", 400), 128, 0);
  int laterMidnight = HoldPasses(Run("23:59:50.00", 400), 128, 0);  // the 2nd hold spans it
  EXPECT_EQ(laterMidnight, laterNoon);
}

TEST_F(CycleTest, SwitchFrameShowsNoLetters) {
  std::vector<Frame> frames;
  uint32_t t = kNoon;
  host = HeadlessHost(t);
  StartDisplay(host);
  ASSERT_TRUE(EnterGraphicsMode());
  LoadNextMessage(*letters, *scroller);
  StartLetterCycle(*letters);
  for (int i = 0; i < 400; ++i) {
    Pass();
    StepLetterCycle(*letters);
    DrawLetters(*letters);
    int dots = CountPixels(0, 0, 319, 199, 156);
    if (letters->cycle.switchPending) {
      ASSERT_EQ(dots, 0) << "pass " << i;
    } else {
      ASSERT_GT(dots, 0) << "pass " << i;
    }
    ApplyPendingSwitch(*letters, *scroller);
  }
}

}  // namespace

}  // namespace tunnelad
