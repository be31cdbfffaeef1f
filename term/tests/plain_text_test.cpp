// A caller without ANSI reads the board's accented letters as letters: the plain writer spells
// each as the letter without its accent, the sharp s and the ligatures as two, where it once
// sent '?', and a row spelt longer than its cells still stops short of the last column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/plain_writer.h"

namespace {

using term::PlainWriter;

TEST(PlainText, AccentedLettersAreSpeltWithoutTheirAccents) {
  const struct {
    uint8_t code;
    const char* text;
  } cases[] = {
      {0x82, "e"},  {0x90, "E"},  {0x81, "u"},  {0x9A, "U"},  {0x94, "o"}, {0x84, "a"},
      {0x8E, "A"},  {0xA4, "n"},  {0xA5, "N"},  {0x87, "c"},  {0x80, "C"}, {0xE1, "ss"},
      {0x91, "ae"}, {0x92, "AE"}, {0xAE, "<<"}, {0xAF, ">>"}, {0xFE, "*"}, {0xC4, "-"},
      {'K', "K"},   {0xFF, " "},  {0xE0, "?"},  // alpha: no letter of ASCII is it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlainWriter::PlainText(c.code), c.text) << int{c.code};
    EXPECT_EQ(PlainWriter::PlainCharacter(c.code), c.text[0]) << int{c.code};
  }
}

// The first row as a screen's first update sends it: after the carriage return that starts
// the screen, up to the line's end.
std::string FirstRow(const std::string& out) {
  const size_t from = out.find_first_not_of('\r');
  return out.substr(from, out.find("\r\n", from) - from);
}

// The cells of a width x 2 screen whose first row holds text, white on black.
std::vector<uint8_t> Cells(int width, const std::string& text) {
  std::vector<uint8_t> cells(static_cast<size_t>(width) * 2 * 2, 0);
  for (size_t i = 0; i < cells.size(); i += 2) cells[i + 1] = 0x07;
  for (size_t i = 0; i < text.size(); ++i) cells[i * 2] = static_cast<uint8_t>(text[i]);
  return cells;
}

TEST(PlainText, TheRowsGoOutSpeltAndShortOfTheLastColumn) {
  PlainWriter writer(20, 2);
  std::string out;
  const std::vector<uint8_t> cells = Cells(20,
                                           "Br\x81hl K\x94ln Stra\xE1"
                                           "e");
  writer.Update(cells.data(), 1, 2, out);
  EXPECT_EQ(FirstRow(out), "Bruhl Koln Strasse");
  // Eleven sharp s: 22 characters of plain text from 11 cells, cut at the 19th.
  PlainWriter narrow(20, 2);
  out.clear();
  const std::vector<uint8_t> wide = Cells(20, std::string(11, '\xE1'));
  narrow.Update(wide.data(), 1, 2, out);
  EXPECT_EQ(FirstRow(out), std::string(19, 's'));
}

}  // namespace
