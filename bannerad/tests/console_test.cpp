/*
 * Drives the console through its free functions against an in-memory host and checks the cells,
 * cursor, attribute and end state left behind. The functions take no console object, so they all
 * work on one shared state that ConsoleStart ties to the host it is given. That is why each case
 * builds its own HeadlessHost and calls ConsoleStart before anything else: the start resets what
 * the previous case left, including an ended program. Expectations are read back through the
 * console and screen helpers, and through the host for breaks, keys, delays and status.
 */
#include "bannerad/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bannerad/host.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "bannerad/tests/screen.h"

using namespace bannerad;

namespace {

struct ForegroundCase {
  uint8_t startAttribute;
  // The pairs run in order on one console, so each also shows that nothing of the colour before it
  // lingers: after 25 sets blink, 8 must clear it again.
  std::vector<std::pair<uint8_t, uint8_t>> colourThenAttribute;
};

TEST(SetForeground, KeepsBackgroundAndSetsBlinkOnlyAbove15) {
  // The low four bits of the colour become the foreground, bits 4 to 6 of the attribute stay, and
  // any colour above 15 sets bit 7. From 17h, colour 25 (19h) gives 10h + 09h + 80h = 99h; from
  // 07h, 255 gives 8Fh.
  const ForegroundCase cases[] = {
      {0x17, {{9, 0x19}, {25, 0x99}, {8, 0x18}}},
      {0x07, {{15, 0x0F}, {16, 0x80}, {255, 0x8F}, {0, 0x00}}},
      {0x70, {{31, 0xFF}, {7, 0x77}}},
  };
  for (const ForegroundCase& c : cases) {
    HeadlessHost host({80, 25, c.startAttribute});
    ConsoleStart(host);
    for (auto [colour, attribute] : c.colourThenAttribute) {
      SetForeground(colour);
      EXPECT_EQ(CurrentAttribute(), attribute)
          << "start " << int(c.startAttribute) << ", colour " << int(colour);
    }
  }
}

TEST(ConsoleStart, DropsBlinkOfTheCellFoundAndClearsInThatBackground) {
  // 9Eh is blink (80h) plus 1Eh, yellow on blue; only the 1Eh is kept.
  HeadlessHost host({80, 25, 0x9E});
  ConsoleStart(host);
  EXPECT_EQ(StartAttribute(), 0x1E);
  EXPECT_EQ(CurrentAttribute(), 0x1E);
  SetForeground(kWhite);
  WriteText("junk", 4);
  // Clearing uses the current attribute, not the start one: white on the kept blue background,
  // hence 1Fh in every cell below.
  ClearScreen();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(CellAt(c, r).character, ' ');
      ASSERT_EQ(CellAt(c, r).attribute, 0x1F);
    }
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

struct MoveCase {
  uint8_t width, column, row;
  bool moves;
};

TEST(MoveCursor, IgnoresAnyPositionOffTheScreenWhole) {
  const MoveCase cases[] = {
      {80, 0, 5, false},  {80, 81, 5, false}, {80, 10, 26, false}, {80, 10, 0, false},
      {80, 80, 25, true}, {80, 1, 1, true},   {40, 52, 18, false}, {40, 40, 18, true},
  };
  for (const MoveCase& c : cases) {
    HeadlessHost host({c.width, 25, 0x07});
    ConsoleStart(host);
    // A known place that no case names as its target, so a refused move can be told from one that
    // took only the column or only the row.
    MoveCursor(3, 4);
    MoveCursor(c.column, c.row);
    const bool moved = CursorColumn() == c.column && CursorRow() == c.row;
    const bool stayed = CursorColumn() == 3 && CursorRow() == 4;
    EXPECT_TRUE(c.moves ? moved : stayed)
        << int(c.width) << " wide, to (" << int(c.column) << ", " << int(c.row) << ")";
  }
}

TEST(WriteText, WrapsAtOnceAfterTheLastColumn) {
  HeadlessHost host;
  ConsoleStart(host);
  const std::string line(80, 'x');
  MoveCursor(1, 10);
  WriteText(line.data(), 80);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 11);
  EXPECT_EQ(RowText(10, 1, 80), line);
  // The wrap only moves the cursor; nothing is written on the next row until more text comes.
  EXPECT_EQ(CellAt(1, 11).character, ' ');
}

TEST(WriteText, WrapsLongLinesOnANarrowScreen) {
  HeadlessHost host({40, 25, 0x07});
  ConsoleStart(host);
  const std::string text = std::string(40, 'a') + "bc";
  // The length parameter is a single byte, so one call carries at most 255 characters. Here 42 go
  // out: 40 fill row 1 and "bc" lands on row 2, leaving the cursor in column 3.
  WriteText(text.data(), static_cast<uint8_t>(text.size()));
  EXPECT_EQ(RowText(1, 1, 40), std::string(40, 'a'));
  EXPECT_EQ(RowText(2, 1, 3), "bc ");
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 2);
}

// Writing into the last cell, or a line feed on the last row, scrolls up one row; the row
// brought in takes the attribute current at that moment.
struct ScrollCase {
  const char* name;
  std::function<void()> act;
  // What row 25 held before the scroll, now one row higher.
  std::string row24;
};

TEST(Scroll, OnTheLastRowBringsInARowOfCurrentAttribute) {
  const ScrollCase cases[] = {
      {"80 characters on row 25",
       [] {
         MoveCursor(1, 25);
         const std::string line(80, 'z');
         WriteText(line.data(), 80);
       },
       std::string(80, 'z')},
      {"NewLine on row 25",
       [] {
         MoveCursor(5, 25);
         WriteChar('z');
         NewLine();
       },
       "    z" + std::string(75, ' ')},
  };
  for (const ScrollCase& c : cases) {
    HeadlessHost host;
    ConsoleStart(host);
    // Two marked rows show that the screen moved exactly once: "top" is pushed off and "second"
    // goes from row 2 to row 1.
    WriteText("top", 3);
    MoveCursor(1, 2);
    WriteText("second", 6);
    SetForeground(kLightBlue);
    c.act();
    EXPECT_EQ(RowText(1, 1, 6), "second") << c.name;
    EXPECT_EQ(RowText(24, 1, 80), c.row24) << c.name;
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(CellAt(col, 25).character, ' ') << c.name;
      ASSERT_EQ(CellAt(col, 25).attribute, 0x09) << c.name;
    }
    EXPECT_EQ(CursorColumn(), 1) << c.name;
    EXPECT_EQ(CursorRow(), 25) << c.name;
  }
}

// Only the write operations look at a pending break; the others leave it waiting.
TEST(BreakCheck, RunsAtTheEndOfWriteOperationsOnly) {
  const std::vector<std::pair<const char*, std::function<void()>>> notChecking = {
      {"ClearScreen", [] { ClearScreen(); }},
      {"SetForeground", [] { SetForeground(kWhite); }},
      {"MoveCursor", [] { MoveCursor(2, 2); }},
      {"DelayMs", [] { DelayMs(0); }},
  };
  for (const auto& [name, act] : notChecking) {
    HeadlessHost host;
    ConsoleStart(host);
    // Pressed after ConsoleStart, since a break that comes before the start is not counted.
    host.PressBreak();
    act();
    EXPECT_FALSE(ProgramEnded()) << name;
    EXPECT_TRUE(host.BreakWaiting()) << name;
  }
  const std::vector<std::pair<const char*, std::function<void()>>> checking = {
      {"WriteText", [] { WriteText("ab", 2); }},
      {"WriteText of nothing", [] { WriteText("", 0); }},
      {"WriteChar", [] { WriteChar('a'); }},
      {"NewLine", [] { NewLine(); }},
  };
  for (const auto& [name, act] : checking) {
    HeadlessHost host;
    ConsoleStart(host);
    host.PressBreak();
    act();
    EXPECT_TRUE(ProgramEnded()) << name;
    EXPECT_EQ(host.Status(), 255) << name;
  }
}

// The console does not wait: it notes the delay for the host, which waits after
// the frame. Delays of one frame add up, and a taken delay is gone.
TEST(DelayMs, IsNotedForTheHostToWait) {
  struct Case {
    std::vector<uint16_t> delays;
    uint16_t taken;
  };
  // The sum stops at the 16-bit limit: 60000 + 60000 gives 65535, where plain wrapping would give
  // 54464.
  const Case cases[] = {{{}, 0}, {{0}, 0}, {{200}, 200}, {{200, 50}, 250}, {{60000, 60000}, 65535}};
  for (const Case& c : cases) {
    HeadlessHost host;
    ConsoleStart(host);
    for (uint16_t n : c.delays) DelayMs(n);
    EXPECT_EQ(TakeDelayMs(), c.taken) << c.delays.size() << " delays";
    EXPECT_EQ(TakeDelayMs(), 0);
    EXPECT_EQ(host.Delays(), 0u);
  }
}

TEST(BreakCheck, ShowsTheTextThenTheBreakSignInItsColourAndEnds) {
  HeadlessHost host({80, 25, 0x17});
  ConsoleStart(host);
  // The text fills columns 10 to 12 and the ^C columns 13 and 14, all in 19h, light blue on the
  // start's blue. The line then ends, which puts the cursor at column 1 of row 6.
  MoveCursor(10, 5);
  SetForeground(kLightBlue);
  host.TypeKey();
  host.TypeKey();
  host.PressBreak();
  WriteText("abc", 3);
  EXPECT_EQ(RowText(5, 10, 15), "abc^C ");
  for (int c = 10; c <= 14; ++c) EXPECT_EQ(CellAt(c, 5).attribute, 0x19) << c;
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 6);
  // The break also discards the two keys typed ahead of it.
  EXPECT_EQ(host.KeysWaiting(), 0);
  EXPECT_TRUE(host.Ended());
  EXPECT_EQ(host.Status(), 255);
  EXPECT_EQ(ExitStatus(), 255);

  // After the end nothing changes any more.
  WriteText("zzz", 3);
  ClearScreen();
  EXPECT_EQ(RowText(5, 10, 14), "abc^C");
  EXPECT_EQ(CursorRow(), 6);
}

TEST(BreakCheck, AKeyThatIsNotABreakChangesNothing) {
  HeadlessHost host;
  ConsoleStart(host);
  host.TypeKey();
  WriteText("ab", 2);
  NewLine();
  EXPECT_FALSE(ProgramEnded());
  // The key stays queued: the check made by the write operations does not consume it.
  EXPECT_EQ(host.KeysWaiting(), 1);
}

TEST(BreakCheck, ABreakBeforeStartDoesNotCount) {
  HeadlessHost host;
  host.PressBreak();
  ConsoleStart(host);
  WriteText("ab", 2);
  EXPECT_FALSE(ProgramEnded());
}

}  // namespace
