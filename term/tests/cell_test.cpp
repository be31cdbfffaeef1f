// The cell model's way in and out: the PC's text cells as cells, and a cell's character as
// each charset sends it.
#include "term/cell.h"

#include <gtest/gtest.h>

#include <string>

using namespace term;

namespace {

TEST(Cell, TextCellsAreTheirGlyphsInTheVgasColours) {
  const struct {
    uint8_t code, attribute;
    Cell cell;
  } kCases[] = {
      {'A', 0x07, {U'A', 0xAAAAAA, 0x000000, false}},
      {0x00, 0x1F, {U' ', 0xFFFFFF, 0x0000AA, false}},       // code 0 shows as a blank
      {0x01, 0x4E, {U'\u263A', 0xFFFF55, 0xAA0000, false}},  // a picture, not a control
      {0xDB, 0x8C, {U'\u2588', 0xFF5555, 0x000000, true}},   // bit 7 blinks
      {0xFE, 0xF6, {U'\u25A0', 0xAA5500, 0xAAAAAA, true}},   // brown; background 7
  };
  for (const auto& c : kCases) {
    const uint8_t text[2] = {c.code, c.attribute};
    Cell cell;
    CellsOfTextScreen(text, 1, &cell);
    EXPECT_EQ(cell, c.cell) << "code " << int{c.code} << " attribute " << int{c.attribute};
  }
}

TEST(Cell, ACharacterGoesAsUtf8OrAsItsCodePage437Byte) {
  const struct {
    char32_t ch;
    const char* utf8;
    const char* cp437;
  } kCases[] = {
      {U'A', "A", "A"},
      {U'\u2588', "\xE2\x96\x88", "\xDB"},  // full block
      {U'\u00A0', "\xC2\xA0", "\xFF"},      // code FFh
      {U'\u263A', "\xE2\x98\xBA", " "},     // code 01h would act as a control
      {U'\u2302', "\xE2\x8C\x82", " "},     // and so would 7Fh
      {U'\u2840', "\xE2\xA1\x80", " "},     // braille: not in the code page
  };
  for (const auto& c : kCases) {
    std::string utf8, cp437;
    AppendCharacter(c.ch, Charset::kUtf8, utf8);
    AppendCharacter(c.ch, Charset::kCp437, cp437);
    EXPECT_EQ(utf8, c.utf8) << "U+" << std::hex << static_cast<uint32_t>(c.ch);
    EXPECT_EQ(cp437, c.cp437) << "U+" << std::hex << static_cast<uint32_t>(c.ch);
  }
}

}  // namespace
