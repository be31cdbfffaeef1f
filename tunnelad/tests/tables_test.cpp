// The ad's fixed tables: the built-in board's texts and the credit line's pieces at their
// lengths, and what each key does to the tunnel's controls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tunnelad/content.h"
#include "tunnelad/host.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {

namespace {

// The expected lengths are literals, so editing a board text fails here even if its stored length
// was updated to match.
TEST(ContentTest, TextsHaveTheirFixedLengths) {
  const TunnelBoard& board = kBuiltInBoard;
  EXPECT_EQ(board.title.length, 25);
  EXPECT_STREQ(board.title.chars, "E l m - F o r g e   B B S");
  EXPECT_EQ(board.number.length, 18);

  const int16_t messageLengths[] = {12, 12, 11, 14, 12, 19, 7, 8, 12, 16, 14, 14, 17};
  // Stops the test on a mismatch, since the loop below indexes messageLengths by the board's own
  // count and would run past its 13 entries.
  ASSERT_EQ(board.messageCount, 13);
  for (int i = 0; i < board.messageCount; ++i) {
    EXPECT_EQ(board.messages[i].length, messageLengths[i]) << "message " << i + 1;
    // The stored length must also be where the terminating NUL stands: "   SYSOP   " is 3 + 5 + 3
    // = 11 characters, the third entry above.
    EXPECT_EQ(int(std::strlen(board.messages[i].chars)), board.messages[i].length);
    EXPECT_EQ(board.messages[i].chars[0], ' ') << "message " << i + 1;
  }
  EXPECT_EQ(CheckTunnelBoard(board), BoardProblem{}) << "no message is the list's end mark";
  EXPECT_STREQ(board.messages[2].chars, "   SYSOP   ");
  EXPECT_STREQ(board.messages[4].chars, "  Co-SySop  ");
  EXPECT_STREQ(board.messages[9].chars, "  o-1O WAREZ    ");

  // These add up to 281, the length the joined credit line must have below.
  const int16_t pieceLengths[] = {38, 32, 25, 33, 21, 16, 31, 31, 54};
  ASSERT_EQ(kScrollPieceCount, 9);
  int total = 0;
  for (int i = 0; i < kScrollPieceCount; ++i) {
    EXPECT_EQ(kScrollPieces[i].length, pieceLengths[i]) << "piece " << i + 1;
    total += kScrollPieces[i].length;
  }
  EXPECT_EQ(total, board.scrollText.length);

  // The pieces joined in order.
  std::string text(board.scrollText.chars, size_t(board.scrollText.length));
  // Equal totals alone would not notice two pieces swapped or a letter changed, so the characters
  // are compared too.
  std::string joined;
  for (int i = 0; i < kScrollPieceCount; ++i)
    joined.append(kScrollPieces[i].chars, size_t(kScrollPieces[i].length));
  EXPECT_EQ(text, joined);
  EXPECT_EQ(text.size(), 281u);
  EXPECT_EQ(text[0], ' ');
  // From index 273 to the end of 281 characters are the last 8, all spaces.
  EXPECT_EQ(text.substr(273), "        ");
  EXPECT_NE(text.find('\xFA'), std::string::npos) << "the file operators are parted by a dot";
}

// Each row applies one key to a fresh control and checks the direction, the speed and whether the
// key ends the run. Speed stops at 15 and at 1. The last rows swap character and scan codes: 27
// ends only as a character, and '+' as a scan code leaves the speed at 5.
TEST(KeyTableTest, EachKeyActsOnTheControls) {
  using enum Direction;
  struct {
    TunnelControl before;
    KeyString key;
    TunnelControl after;
    // What ApplyKey must return, true only in the row for character 27.
    bool ends;
  } cases[] = {
      {{kTowards, 5}, KeyString{}, {kTowards, 5}, false},
      {{kTowards, 5}, CharKey(27), {kTowards, 5}, true},
      {{kTowards, 5}, ScanKey(kScanDown), {kTowards, 5}, false},
      {{kTowards, 5}, ScanKey(kScanUp), {kAway, 5}, false},
      {{kAway, 5}, ScanKey(kScanDown), {kTowards, 5}, false},
      {{kAway, 5}, ScanKey(kScanLeft), {kAway, 5}, false},
      {{kAway, 5}, ScanKey(kScanRight), {kAway, 5}, false},
      {{kTowards, 5}, CharKey('+'), {kTowards, 6}, false},
      {{kTowards, 5}, CharKey('='), {kTowards, 6}, false},
      {{kTowards, 15}, CharKey('+'), {kTowards, 15}, false},
      {{kTowards, 15}, CharKey('='), {kTowards, 15}, false},
      {{kTowards, 5}, CharKey('-'), {kTowards, 4}, false},
      {{kTowards, 1}, CharKey('-'), {kTowards, 1}, false},
      {{kTowards, 5}, CharKey('x'), {kTowards, 5}, false},
      {{kTowards, 5}, CharKey(0), {kTowards, 5}, false},
      {{kTowards, 5}, ScanKey(27), {kTowards, 5}, false},
      {{kTowards, 5}, CharKey(kScanUp), {kTowards, 5}, false},
      {{kTowards, 5}, ScanKey('+'), {kTowards, 5}, false},
  };
  for (auto c : cases) {
    // ApplyKey changes the control in place, so it works on a copy.
    TunnelControl control = c.before;
    EXPECT_EQ(ApplyKey(control, c.key), c.ends) << int(c.key.length) << ":" << int(c.key.bytes[1]);
    EXPECT_EQ(control.direction, c.after.direction);
    EXPECT_EQ(control.speed, c.after.speed);
  }
}

}  // namespace

}  // namespace tunnelad
