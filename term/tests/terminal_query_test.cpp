// The terminal's answers as real terminals give them, and the drawing they, the drop file and
// the environment choose.
#include "term/terminal_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace term;

namespace {

// Answers may be absent, refused or cut off, and what was not learnt keeps its blank value: false,
// 0 or no UTF-8 verdict. Half a cell-size answer does not even count as answered.
TEST(TerminalQuery, AnswersAreRead) {
  const struct Case {
    const char* what;
    std::string bytes;
    // sixel needs a 4 after the first attribute: ?63;1;2;4;6;9c has one, ?4c does not. trueColour
    // needs the colour to come back in its three parts, as in 48:2::1:2:3; a palette index such as
    // 48;5;16 leaves it false.
    bool answered, sixel, trueColour;
    // The answers give height before width and rows before columns: 6;20;10t is a cell 10 wide and
    // 20 high, and 50;160R is 160 columns by 50 rows. The size comes from the first cursor report.
    int cellWidth, cellHeight, columns, rows;
    // The second cursor report decides this: column 2 gives 1, column 4 gives 0.
    int utf8;  // -1: no answer
  } cases[] = {
      {"a VT340-like xterm",
       "\x1b[6;20;10t\x1b[50;160R\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[24;2R\x1b[?63;1;2;4;6;9c", true,
       true, true, 10, 20, 160, 50, 1},
      {"a 256-colour terminal without sixel",
       "\x1b[6;16;8t\x1b[25;80R\x1bP1$r0;48;5;16m\x1b\\\x1b[1;2R\x1b[?62;22c", true, false, false,
       8, 16, 80, 25, 1},
      {"a BBS terminal: code page 437, no DECRQSS, no cell size", "\x1b[25;80R\x1b[1;4R\x1b[?1;0c",
       true, false, false, 0, 0, 80, 25, 0},
      // tmux answers 18t with width and height swapped; the size comes from the report.
      {"tmux", "\x1b[8;100;30t\x1b[30;100R\x1b[1;2R\x1b[?1;2c", true, false, false, 0, 0, 100, 30,
       1},
      {"a refused DECRQSS", "\x1bP0$r\x1b\\\x1b[?64;4c", true, true, false, 0, 0, 0, 0, -1},
      {"nothing yet but half an answer", "\x1b[6;20;1", false, false, false, 0, 0, 0, 0, -1},
      {"no answer at all", "", false, false, false, 0, 0, 0, 0, -1},
      {"a 4 that is the terminal's class, not sixel", "\x1b[?4c", true, false, false, 0, 0, 0, 0,
       -1},
  };
  for (const Case& c : cases) {
    const TerminalAnswers a = ParseAnswers(c.bytes);
    EXPECT_EQ(a.answered, c.answered) << c.what;
    EXPECT_EQ(a.sixel, c.sixel) << c.what;
    EXPECT_EQ(a.trueColour, c.trueColour) << c.what;
    EXPECT_EQ(a.cellWidth, c.cellWidth) << c.what;
    EXPECT_EQ(a.cellHeight, c.cellHeight) << c.what;
    EXPECT_EQ(a.columns, c.columns) << c.what;
    EXPECT_EQ(a.rows, c.rows) << c.what;
    // Folds the optional's three states into one number; it may be read only when it is set.
    EXPECT_EQ(a.utf8 ? int{*a.utf8} : -1, c.utf8) << c.what;
  }
}

// An explicit option wins over the answers, and the drop file's size over the reported one; 80 x
// 25 is left when neither size is known.
TEST(TerminalQuery, TheDrawingFollowsTheOptionTheDropFileAndTheAnswers) {
  // Columns and rows stay unset here, so the case that lets this terminal choose sixel expects 80
  // x 25.
  TerminalAnswers sixel;
  sixel.answered = sixel.sixel = true;
  sixel.utf8 = true;
  sixel.cellWidth = 10;
  sixel.cellHeight = 20;
  TerminalAnswers utf8True;
  utf8True.answered = utf8True.trueColour = true;
  utf8True.utf8 = true;
  utf8True.columns = 160;
  utf8True.rows = 50;
  // utf8 holds false here, which is a verdict, while none below has no verdict at all. Behind a
  // door both come out as code page 437.
  TerminalAnswers cp437;
  cp437.answered = true;
  cp437.utf8 = false;
  const TerminalAnswers none;
  const struct Case {
    const char* what;
    RenderOption option;
    bool ansi, door;
    // 0 means that the drop file gave no size.
    int givenColumns, givenRows;
    // A null pointer stands for a variable that is not set. The same "truecolor" gives 16 colours
    // behind a door and true colour on a local terminal.
    const char* colorTerm;
    const char* term;
    bool localeUtf8;
    TerminalAnswers answers;
    Drawing drawing;
    Colours colours;
    int columns, rows;
  } cases[] = {
      {"sixel where the terminal says so", RenderOption::kAuto, true, true, 0, 0, nullptr, nullptr,
       false, sixel, Drawing::kSixel, Colours::k16, 80, 25},
      {"cells in true colour, the terminal's size", RenderOption::kAuto, true, true, 0, 0, nullptr,
       nullptr, false, utf8True, Drawing::kCells, Colours::kTrue, 160, 50},
      {"the drop file's size over the answer", RenderOption::kAuto, true, true, 132, 43, nullptr,
       nullptr, false, utf8True, Drawing::kCells, Colours::kTrue, 132, 43},
      {"a BBS terminal", RenderOption::kAuto, true, true, 0, 0, nullptr, nullptr, true, cp437,
       Drawing::kCp437, Colours::k16, 80, 25},
      {"a plain-text caller", RenderOption::kAuto, false, true, 0, 0, nullptr, nullptr, true, none,
       Drawing::kCp437, Colours::k16, 80, 25},
      {"a door's silent terminal: the board's locale does not count", RenderOption::kAuto, true,
       true, 0, 0, "truecolor", "xterm-256color", true, none, Drawing::kCp437, Colours::k16, 80,
       25},
      {"a local terminal: the locale and COLORTERM", RenderOption::kAuto, true, false, 100, 30,
       "truecolor", nullptr, true, none, Drawing::kCells, Colours::kTrue, 100, 30},
      {"a local terminal: TERM's 256 colours", RenderOption::kCells, true, false, 0, 0, nullptr,
       "xterm-256color", false, none, Drawing::kCells, Colours::k256, 80, 25},
      {"the option over the answers", RenderOption::kCp437, true, true, 0, 0, nullptr, nullptr,
       false, sixel, Drawing::kCp437, Colours::k16, 80, 25},
      {"sixel asked of a terminal that did not say", RenderOption::kSixel, true, true, 0, 0,
       nullptr, nullptr, false, utf8True, Drawing::kSixel, Colours::kTrue, 160, 50},
  };
  for (const Case& c : cases) {
    // bps is not set, so these cases leave the line's speed out of the choice.
    TerminalFacts facts;
    facts.ansi = c.ansi;
    facts.door = c.door;
    facts.givenColumns = c.givenColumns;
    facts.givenRows = c.givenRows;
    facts.colorTerm = c.colorTerm;
    facts.term = c.term;
    facts.localeUtf8 = c.localeUtf8;
    facts.answers = c.answers;
    const DrawingChoice choice = ChooseDrawing(c.option, facts);
    EXPECT_EQ(choice.drawing, c.drawing) << c.what;
    EXPECT_EQ(choice.shape.colours, c.colours) << c.what;
    EXPECT_EQ(choice.shape.columns, c.columns) << c.what;
    EXPECT_EQ(choice.shape.rows, c.rows) << c.what;
    // The cell size is passed on whatever drawing is chosen: code page 437 asked for over the
    // sixel answers still carries a width of 10.
    EXPECT_EQ(choice.shape.cellWidth, c.answers.cellWidth) << c.what;
  }
}

// A caller's terminal may say anything of its size: the drawing is made for a screen that can
// be, never for the gigabytes of cells a cursor report of 999999 would take.
TEST(TerminalQuery, ASizeBeyondAnyScreensIsHeldToTheLargest) {
  const struct Case {
    const char* what;
    // Forty nines fit no 64-bit integer, so reading them must stop at a ceiling; a number that
    // wrapped round could pass for a small or negative size.
    std::string bytes;
    // Each side is held by itself: 25;100000R keeps its 25 rows while the columns drop to
    // kMaxColumns. A zero spoils the pair instead: 6;0;9t leaves the width 0 as well, not 9.
    int columns, rows, cellWidth, cellHeight;
  } cases[] = {
      {"a real terminal's size stays", "\x1b[6;20;10t\x1b[67;240R\x1b[?62;4c", 240, 67, 10, 20},
      {"the largest report there is", "\x1b[6;999999;999999t\x1b[999999;999999R\x1b[?62;4c",
       kMaxColumns, kMaxRows, kMaxCellPixels, kMaxCellPixels},
      {"digits past any number", "\x1b[" + std::string(40, '9') + ';' + std::string(40, '9') + 'R',
       kMaxColumns, kMaxRows, 0, 0},
      {"one side huge", "\x1b[6;16;100000t\x1b[25;100000R", kMaxColumns, 25, kMaxCellPixels, 16},
      {"a cell of no height is unknown", "\x1b[6;0;9t\x1b[25;80R", 80, 25, 0, 0},
  };
  for (const Case& c : cases) {
    TerminalFacts facts;
    facts.door = true;
    facts.answers = ParseAnswers(c.bytes);
    // The limits must hold for a picture and for text cells alike, so each answer is tried with
    // both.
    for (const RenderOption option : {RenderOption::kSixel, RenderOption::kCells}) {
      const DrawingChoice choice = ChooseDrawing(option, facts);
      EXPECT_EQ(choice.shape.columns, c.columns) << c.what;
      EXPECT_EQ(choice.shape.rows, c.rows) << c.what;
      EXPECT_EQ(choice.shape.cellWidth, c.cellWidth) << c.what;
      EXPECT_EQ(choice.shape.cellHeight, c.cellHeight) << c.what;
    }
  }
}

// The wait for the answers on lines fast and slow: times in milliseconds from the query's
// queueing, the line taking 2 s at the most to carry it.
TEST(TerminalQuery, TheWaitLastsWhileAnswersArrive) {
  // The table is in milliseconds, AnswerWait in microseconds.
  constexpr int64_t kMs = 1000;
  const struct Case {
    const char* what;
    int64_t sendingUntil;         // the query waits in the line until then (0: it goes at once)
    std::vector<int64_t> arrive;  // answer bytes
    // The end is the later of two times: 500 ms after the query last waited in the line, and 250
    // ms after the last answer byte. Bytes at 5 to 7 ms would end it at 257, so 500 stands; bytes
    // up to 1200 give 1450. Waiting in the line counts for 2000 ms at most, and endless bytes are
    // cut off at 6000.
    int64_t endsAt;
  } cases[] = {
      {"a silent terminal on a fast line", 0, {}, 500},
      {"answers at once", 0, {5, 6, 7}, 500},
      {"the query takes a slow line 1.5 s", 1500, {}, 2000},
      {"a line that never takes the query", 1'000'000, {}, 2000 + 500},
      {"a byte every 20 ms for 1.2 s", 0, {}, 1200 + 250},
      {"a byte every 30 ms for 3 s after a slow query", 1000, {}, 1000 + 3000 + 250},
      {"bytes without end", 0, {}, 2000 + 4000},
      {"an answer that began after the wait", 0, {600, 620}, 500},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> arrive = c.arrive;
    const std::string what = c.what;
    // The label picks the arrival times here and in the two checks below, so rewording one of
    // these labels in the table would leave its case without bytes.
    if (what.starts_with("a byte every 20"))
      for (int64_t t = 20; t <= 1200; t += 20) arrive.push_back(t);
    // The first byte comes after the query has left at 1000 ms, and the hundredth falls on 4000
    // exactly, which makes the end 4250.
    if (what.starts_with("a byte every 30"))
      for (int64_t t = 1030; t <= 4000; t += 30) arrive.push_back(t);
    // Gaps of 100 ms are shorter than the 250 ms each byte adds, so only the ceiling can end this
    // wait; the series runs far beyond it.
    if (what == "bytes without end")
      for (int64_t t = 100; t <= 100'000; t += 100) arrive.push_back(t);
    AnswerWait wait(0, 2000 * kMs);
    // Kept from look to look, so that a byte is reported once.
    size_t next = 0;
    int64_t now = 0;
    // The host's loop: a look every 10 ms until the wait is over.
    for (; now < wait.EndUs(); now += 10 * kMs) {
      // Repeated at each look while the query is held, which moves the end along. The <= gives a
      // query that goes at once its single call at time 0.
      if (now <= c.sendingUntil * kMs) wait.Sending(now);
      // The wait is told the time of the look, not of the byte: one from 5 ms is reported at 10.
      // The bytes at 1200 and 4000 fall on a look, so their ends are exact. Those at 600 and 620
      // are never reported, as the loop stops at 500.
      for (; next < arrive.size() && arrive[next] * kMs <= now; ++next) wait.Arrived(now);
    }
    EXPECT_EQ(wait.EndUs(), c.endsAt * kMs) << c.what;
  }
}

}  // namespace

namespace term {
namespace {

// A slow line gets the code page 437 blocks whatever the terminal offers, unless the option
// says otherwise; a speed not known leaves the terminal's answers to choose.
TEST(TerminalQuery, BelowNineteenThousandTwoHundredBpsTheBlocksAreChosen) {
  TerminalAnswers sixel;
  sixel.answered = sixel.sixel = true;
  TerminalAnswers utf8;
  utf8.answered = true, utf8.utf8 = true;
  const struct Case {
    // 0 is a speed not known and does not count as slow. The limit is strict: 19199 gets the
    // blocks, 19200 what the answers offer.
    uint32_t bps;
    // Speed sways only kAuto: at 9600 bps an explicit kSixel or kCells is kept.
    RenderOption option;
    TerminalAnswers answers;
    Drawing drawing;
  } cases[] = {
      {9600, RenderOption::kAuto, sixel, Drawing::kCp437},
      {2400, RenderOption::kAuto, utf8, Drawing::kCp437},
      {19199, RenderOption::kAuto, sixel, Drawing::kCp437},
      {19200, RenderOption::kAuto, sixel, Drawing::kSixel},
      {115200, RenderOption::kAuto, sixel, Drawing::kSixel},
      {38400, RenderOption::kAuto, utf8, Drawing::kCells},
      {0, RenderOption::kAuto, sixel, Drawing::kSixel},
      {9600, RenderOption::kSixel, sixel, Drawing::kSixel},
      {9600, RenderOption::kCells, utf8, Drawing::kCells},
  };
  for (const Case& c : cases) {
    TerminalFacts facts;
    facts.door = true;
    facts.bps = c.bps;
    facts.answers = c.answers;
    EXPECT_EQ(ChooseDrawing(c.option, facts).drawing, c.drawing) << c.bps << " bps";
  }
}

}  // namespace
}  // namespace term
