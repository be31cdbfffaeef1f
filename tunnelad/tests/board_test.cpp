// The board check, and the ad showing a board other than the built-in one.
#include "tunnelad/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tunnelad/content.h"
#include "tunnelad/font.h"
#include "tunnelad/hosts/headless/headless_host.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {

// GoogleTest finds this by argument-dependent lookup, so it has to stay outside the unnamed
// namespace below. The casts make the enumerators come out as numbers.
void PrintTo(const BoardProblem& p, std::ostream* os) {
  *os << "{field " << int(p.field) << ", rule " << int(p.rule) << ", message " << p.message
      << ", limit " << p.limit << "}";
}

namespace {

// Cut to any length a case needs.
const std::string kFiller(5000, 'x');
// The result points into kFiller and copies nothing, so length must not pass 5000; the longest one
// asked for here is 4097. No terminator follows the text, so a reader has to go by the length.
Text Filler(int16_t length) { return Text{kFiller.data(), length}; }
// The longest message that loses no letter: 13 drawn, then blanks and no-break spaces.
const std::string kForty = std::string(13, 'x') + std::string(13, ' ') + std::string(14, '\xFF');

// A length of 7 followed by 1 shows whether slots 1 to 6 are emptied when a short message replaces
// a longer one. The array outlives every board that points at it.
const Text kThreeMessages[] = {{" AB", 3}, {"CDEFG  ", 7}, {"H", 1}};

// Shorter texts than the built-in board's, the messages of other lengths.
TunnelBoard SmallBoard() {
  // The credit line's 30 characters fix the numbers further down: the highest scroll position is
  // 31, one past the end.
  return TunnelBoard{
      {"ABCDE", 5}, {"555", 3}, kThreeMessages, 3, {"0123456789ABCDEFGHIJKLMNOPQRST", 30}};
}

// Every case but the first changes a board that passes the check, so a reported problem can come
// only from that change. An empty problem means the board must be accepted.
TEST(BoardCheckTest, TellsTheFirstTextThatBreaksALimit) {
  using enum BoardField;
  using enum BoardRule;
  // The expected problem lists field, rule, message and limit. The message number counts from 1,
  // and is 0 when the fault is not in a particular message.
  struct {
    const char* what;
    void (*change)(TunnelBoard& board, Text* messages);
    BoardProblem problem;
  } cases[] = {
      {"the small board", [](TunnelBoard&, Text*) {}, {}},
      {"title and number up to column 40",
       [](TunnelBoard& b, Text*) { b.title = b.number = Filler(31); },
       {}},
      {"no title and no number", [](TunnelBoard& b, Text*) { b.title = b.number = Filler(0); }, {}},
      {"99 messages of 40 characters",
       [](TunnelBoard& b, Text* m) {
         for (int i = 0; i < 99; ++i) m[i] = Text{kForty.data(), 40};
         b.messageCount = 99;
       },
       {}},
      {"a hyphen that is not alone",
       [](TunnelBoard&, Text* m) {
         m[0] = {"--", 2}, m[1] = {" -", 2};
       },
       {}},
      {"credit lines of 1 and of 4096 characters",
       [](TunnelBoard& b, Text* m) {
         b.scrollText = Filler(4096);
         m[0] = Filler(1);
       },
       {}},
      {"codes from 127 up",
       [](TunnelBoard& b, Text*) {
         // Where char is signed these codes are negative, so a plain comparison with 32 would
         // wrongly take them for control characters.
         b.title = {"\x7F\xFA\xFF", 3};
       },
       {}},

      {"a title past column 40",
       [](TunnelBoard& b, Text*) { b.title = Filler(32); },
       {kTitle, kTooLong, 0, 31}},
      {"a title of negative length",
       [](TunnelBoard& b, Text*) { b.title.length = -1; },
       {kTitle, kTooShort, 0, 0}},
      {"code 31 in the title",
       [](TunnelBoard& b, Text*) {
         // Code 31 is the highest one refused; the limit reported, 32, is the lowest code allowed.
         b.title = {"ABC\x1F", 4};
       },
       {kTitle, kControlCharacter, 0, 32}},
      {"a number past column 40",
       [](TunnelBoard& b, Text*) { b.number = Filler(32); },
       {kNumber, kTooLong, 0, 31}},
      {"a tab in the number",
       [](TunnelBoard& b, Text*) {
         b.number = {"5\t5", 3};
       },
       {kNumber, kControlCharacter, 0, 32}},
      {"no messages",
       [](TunnelBoard& b, Text*) { b.messageCount = 0; },
       {kMessages, kTooShort, 0, 1}},
      {"100 messages",
       [](TunnelBoard& b, Text*) { b.messageCount = 100; },
       {kMessages, kTooLong, 0, 99}},
      {"an empty message",
       [](TunnelBoard&, Text* m) { m[1] = Filler(0); },
       {kMessages, kTooShort, 2, 1}},
      {"a message wider than the scratch row",
       [](TunnelBoard&, Text* m) { m[2] = Filler(41); },
       {kMessages, kTooLong, 3, 40}},
      {"a 14th letter, which is never drawn",
       [](TunnelBoard&, Text* m) { m[1] = Filler(14); },
       {kMessages, kPastTheLetters, 2, 13}},
      {"a letter after blanks past the 13th",
       [](TunnelBoard&, Text* m) {
         // Thirteen letters, two blanks, a no-break space and two more blanks put the N at
         // character 19. The check has to look past the whole run of blanks to find it.
         m[2] = {"ABCDEFGHIJKLM  \xFF  N", 19};
       },
       {kMessages, kPastTheLetters, 3, 13}},
      {"the list's end mark as a message",
       [](TunnelBoard&, Text* m) {
         m[0] = {"-", 1};
       },
       {kMessages, kEndMark, 1, 0}},
      {"a new line in a message",
       [](TunnelBoard&, Text* m) {
         m[1] = {"AB\n", 3};
       },
       {kMessages, kControlCharacter, 2, 32}},
      {"an empty credit line",
       [](TunnelBoard& b, Text*) { b.scrollText = Filler(0); },
       {kScrollText, kTooShort, 0, 1}},
      {"a credit line past its limit",
       [](TunnelBoard& b, Text*) { b.scrollText = Filler(4097); },
       {kScrollText, kTooLong, 0, 4096}},
      {"a NUL in the credit line",
       [](TunnelBoard& b, Text*) {
         // The length of 4 counts the NUL and the C after it, so a check that stopped at the
         // terminator would miss the fault.
         b.scrollText = {"AB\0C", 4};
       },
       {kScrollText, kControlCharacter, 0, 32}},
      {"the title's fault before the credit line's",
       [](TunnelBoard& b, Text*) {
         // The credit line is spoiled first, yet the title must be reported: the order of the
         // check decides, not the order of the changes.
         b.scrollText = Filler(0);
         b.title = Filler(32);
       },
       {kTitle, kTooLong, 0, 31}},
  };
  for (auto c : cases) {
    // One entry more than the 99 allowed, so even the case with 100 messages has a real text
    // behind each one. The array is filled afresh for each case, so no change leaks into the next.
    Text messages[100];
    for (Text& m : messages) m = kThreeMessages[0];
    TunnelBoard board = SmallBoard();
    // The small board's own messages are const; pointing at this copy lets a case overwrite them.
    board.messages = messages;
    c.change(board, messages);
    EXPECT_EQ(CheckTunnelBoard(board), c.problem) << c.what;
  }
  EXPECT_EQ(CheckTunnelBoard(kBuiltInBoard), BoardProblem{});
}

#ifndef NDEBUG
// The host checks a board; a debug build of the ad stops on one that skipped the check, before
// the host is asked for anything.
TEST(BoardCheckDeathTest, ADebugBuildStopsOnAnUncheckedBoard) {
  // In this style the child process runs the test program again from its start instead of going on
  // from a bare fork, which matters if other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TunnelBoard board = SmallBoard();
  board.messageCount = 0;
  // The statement runs in the child process. The empty pattern accepts whatever is written to
  // stderr, so only the death itself is tested.
  EXPECT_DEATH(
      {
        HeadlessHost host(kNoon, /*withScreen=*/false);
        auto ad = std::make_unique<TunnelAd>();
        StartTunnelAd(*ad, host, board);
      },
      "");
}
#endif

// The eight pixel rows of text row `row`: the glyphs of text in ink from column 10, 0 elsewhere.
void ExpectTextRow(int row, const Text& text, uint8_t ink) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      // For example, x = 72 gives 72 / 8 - 9 = 0, the first character, while x = 71 gives -1 and
      // must be background.
      int cell = x / 8 - 9;  // column 10 is cell 0 of the text
      // The range test comes first, so chars is never read outside the text. The cast keeps codes
      // above 127 from becoming negative indices.
      bool dot = cell >= 0 && cell < text.length &&
                 (kFont8x8[uint8_t(text.chars[cell])][y] & (0x80 >> (x % 8)));
      // Text rows count from 1: row 10 covers y = 72 to 79. A failure leaves this helper only, and
      // the calling test goes on.
      ASSERT_EQ(GetPixel(int16_t(x), int16_t((row - 1) * 8 + y)), dot ? ink : 0)
          << "row " << row << " x " << x << " y " << y;
    }
}

// What sampling a message gives slot i: its character's glyph pixels in reading order, and no
// dots past the message's end.
std::vector<uint8_t> SampledGlyph(const Text& message, int slot) {
  // The pixel at row 2, column 3 becomes 2 * 8 + 3 = 19, the same numbering as
  // LetterSlot::glyphPixel.
  std::vector<uint8_t> pixels;
  if (slot >= message.length) return pixels;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (kFont8x8[uint8_t(message.chars[slot])][y] & (0x80 >> x))
        pixels.push_back(uint8_t(y * 8 + x));
  return pixels;
}

TEST(OtherBoardTest, ShortTextsLandInPlaceCycleInOrderAndWrapAtTheirOwnLength) {
  const TunnelBoard board = SmallBoard();
  // Starting with a board that fails the check would stop a debug build, so this has to hold
  // first.
  ASSERT_EQ(CheckTunnelBoard(board), BoardProblem{});
  HeadlessHost host;
  auto ad = std::make_unique<TunnelAd>();
  ASSERT_TRUE(StartTunnelAd(*ad, host, board));
  ExpectTextRow(10, board.title, 210);
  ExpectTextRow(16, board.number, 210);

  std::vector<int> shown;
  // The scroller starts at position 1 and steps forward before it prints, so the first print seen
  // here is character 2.
  int16_t expectedPrint = 2, highest = 0;
  for (int pass = 1; pass <= 700; ++pass) {
    ASSERT_TRUE(host.Pass(*ad));
    const Letters& letters = ad->letters;
    // Neighbouring messages have different indices, so a changed index marks the pass that loaded
    // a new one, and its slots are compared at once.
    if (shown.empty() || shown.back() != letters.messageIndex) {
      shown.push_back(letters.messageIndex);
      const Text& message = board.messages[letters.messageIndex - 1];
      for (int i = 0; i < kDrawnSlots; ++i) {
        const LetterSlot& slot = letters.slots[i];
        // Only the first count entries belong to the letter; what lies after them may be left from
        // an earlier message.
        ASSERT_EQ(std::vector<uint8_t>(slot.glyphPixel, slot.glyphPixel + slot.count),
                  SampledGlyph(message, i))
            << "message " << int(letters.messageIndex) << " slot " << i;
      }
    }

    // A print every eighth pass: positions 2 to 31, the last past the end, then 2 again.
    const Scroller& scroller = ad->scroller;
    // Taken on every pass, before the skip below, so that an overshoot between prints would show
    // as well.
    highest = std::max(highest, scroller.scrollPos);
    if (pass % 8 != 0) continue;
    ASSERT_EQ(scroller.scrollPos, expectedPrint) << "pass " << pass;
    // Position 31 prints nothing. The next step sets the position back to 1, and seven steps later
    // it moves on to 2 and prints.
    expectedPrint = expectedPrint == 31 ? 2 : int16_t(expectedPrint + 1);
    if (scroller.scrollPos > board.scrollText.length) continue;
    uint8_t code = uint8_t(board.scrollText.chars[scroller.scrollPos - 1]);
    // Only index 255 counts as the character's ink, so a dot of another colour on a blank pixel of
    // the cell does not fail the comparison.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(GetPixel(int16_t(x), int16_t(y)) == 255, bool(kFont8x8[code][y] & (0x80 >> x)))
            << "pass " << pass << " scratch pixel " << x << "," << y;
  }
  // The 700 passes are enough for four switches, which shows both the order and the return from
  // the last message to the first.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1, 2}));
  EXPECT_EQ(highest, 31);
}

}  // namespace

}  // namespace tunnelad
