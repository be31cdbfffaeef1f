// Characters code page 437 lacks, named for the sysop with what looks like them.
#include "boardfile/unicode_names.h"

#include <gtest/gtest.h>

#include <string>

namespace boardfile {
namespace {

constexpr const char* kNot = " is not a character of code page 437";

TEST(NotInCodePage437, NamesTheCharacterAndWhatLooksLikeIt) {
  const struct {
    char32_t codePoint;
    std::string words;
  } cases[] = {
      // Dashes and quotes as a word processor puts them in.
      {0x2014, std::string("U+2014 EM DASH") + kNot + "; '-' looks like it"},
      {0x2013, std::string("U+2013 EN DASH") + kNot + "; '-' looks like it"},
      {0x2019, std::string("U+2019 RIGHT SINGLE QUOTATION MARK") + kNot + "; \"'\" looks like it"},
      {0x201C, std::string("U+201C LEFT DOUBLE QUOTATION MARK") + kNot + "; '\"' looks like it"},
      {0x2026, std::string("U+2026 HORIZONTAL ELLIPSIS") + kNot + "; '...' looks like it"},
      // Spaces other than the blank and the no-break space, which code page 437 has.
      {0x2009, std::string("U+2009 THIN SPACE") + kNot + "; ' ' looks like it"},
      {0x202F, std::string("U+202F NARROW NO-BREAK SPACE") + kNot + "; ' ' looks like it"},
      // Bullets and marks: a character of code page 437 by its code point, name and code.
      {0x2022,
       std::string("U+2022 BULLET") + kNot + "; U+2219 BULLET OPERATOR (code F9h) looks like it"},
      {0x2122, std::string("U+2122 TRADE MARK SIGN") + kNot + "; 'TM' looks like it"},
      {0x00A9, std::string("U+00A9 COPYRIGHT SIGN") + kNot + "; '(C)' looks like it"},
      // Accented letters code page 437 lacks: the letter without its accent.
      {0x00C0,
       std::string("U+00C0 LATIN CAPITAL LETTER A WITH GRAVE") + kNot + "; 'A' looks like it"},
      {0x0151,
       std::string("U+0151 LATIN SMALL LETTER O WITH DOUBLE ACUTE") + kNot + "; 'o' looks like it"},
      {0x0141,
       std::string("U+0141 LATIN CAPITAL LETTER L WITH STROKE") + kNot + "; 'L' looks like it"},
      {0x0153, std::string("U+0153 LATIN SMALL LIGATURE OE") + kNot + "; 'oe' looks like it"},
      // Heavy and rounded box drawing: the light line of code page 437.
      {0x2501, std::string("U+2501 BOX DRAWINGS HEAVY HORIZONTAL") + kNot +
                   "; U+2500 BOX DRAWINGS LIGHT HORIZONTAL (code C4h) looks like it"},
      {0x256D, std::string("U+256D BOX DRAWINGS LIGHT ARC DOWN AND RIGHT") + kNot +
                   "; U+250C BOX DRAWINGS LIGHT DOWN AND RIGHT (code DAh) looks like it"},
      // Named, but nothing looks like it.
      {0x20AC, std::string("U+20AC EURO SIGN") + kNot},
      {0x202E, std::string("U+202E RIGHT-TO-LEFT OVERRIDE") + kNot},
      // Outside the table: the code point alone.
      {0x1F600, std::string("U+1F600") + kNot},
      // A script code page 437 has nothing of: the fault says so.
      {0x0400, std::string("U+0400") + kNot + "; code page 437 has no Cyrillic letters"},
      {0x0416, std::string("U+0416") + kNot + "; code page 437 has no Cyrillic letters"},
      {0x05D0, std::string("U+05D0") + kNot + "; code page 437 has no Hebrew letters"},
      {0x65E5, std::string("U+65E5") + kNot +
                   "; code page 437 has no Chinese, Japanese or Korean characters"},
  };
  for (const auto& c : cases) {
    const std::string words = NotInCodePage437(c.codePoint);
    EXPECT_EQ(words, c.words);
    for (const char ch : words) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << words;
  }
}

}  // namespace
}  // namespace boardfile
