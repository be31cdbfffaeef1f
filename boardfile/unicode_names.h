// The characters of a board file that code page 437 lacks, named for the sysop: the code
// point, its Unicode name where the table knows it (unicode_names.inc: the Latin letters and
// punctuation, currency and letterlike signs, arrows, box drawing, blocks and shapes), and the
// character of code page 437 that looks like it, where one does. The words are printable ASCII
// only, so that they can stand in a fault's one line.
//
// The words are put together here for every build; the table comes from one of two sources.
// The programs link it compiled in (unicode_names_table.cpp). The web page's ads, whose visits a
// good board never faults, link unicode_names_fetched.cpp, which holds no table until the page
// hands it the text of unicode_names.inc, fetched once a fault would quote a character.
#pragma once

#include <string>
#include <string_view>

namespace boardfile {

// "U+0041", "U+1F600": at least four capital hexadecimal digits.
std::string CodePointName(char32_t codePoint);

// "U+2014 EM DASH is not a character of code page 437; '-' looks like it", or for a character
// the table lacks, "U+1F600 is not a character of code page 437".
std::string NotInCodePage437(char32_t codePoint);

// A character's entry in the table.
struct CharacterName {
  std::string name;       // empty: the table does not know the character
  std::string lookalike;  // empty: nothing in code page 437 looks like it
};

// The entry of codePoint, from the table that is linked.
CharacterName NameOf(char32_t codePoint);

// The entry of codePoint in table, text in the form of unicode_names.inc (one
// {0xCODE, "NAME", "LOOKALIKE"} or {0xCODE, "NAME", nullptr} a line).
CharacterName NameInTableText(std::string_view table, char32_t codePoint);

}  // namespace boardfile
