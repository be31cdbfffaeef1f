// The TOML faults of a board file, each one line at the place and in the words the board tool
// has always printed for it (but for an hour's range, and a quoted key's name, which it got
// wrong).
#include <gtest/gtest.h>

#include <string>

#include "boardfile/board_file.h"

namespace boardfile {
namespace {

// The one line of a text's first fault, or "no fault".
std::string FaultOf(const std::string& text) {
  try {
    BoardFile::Parse(text, "f.toml");
  } catch (const BoardFileError& e) {
    return e.what();
  }
  return "no fault";
}

struct Case {
  const char* text;
  const char* fault;
};

TEST(TomlFaults, EachIsOneLineAtItsPlaceInTheWordsOfItsKind) {
  const Case cases[] = {
      // The end of the file: the place just past the last character, on its line.
      {"[t]\nk",  // the end of the file right after a key
       "f.toml:2:2: Error while parsing key-value pair: encountered end-of-file"},
      {"[t]\nk = [\"a\",\n",  // an array still open at the end, after its line break
       "f.toml:2:11: Error while parsing array: encountered end-of-file"},
      {"[t]\nk = \"\"\"a\n",  // a string still open at the end, after its line break
       "f.toml:2:10: Error while parsing string: encountered end-of-file"},
      {"[t",  // a header still open at the end
       "f.toml:1:3: Error while parsing table header: encountered end-of-file"},
      {"[t]\nk = tru",  // a word cut short by the end
       "f.toml:2:8: Error while parsing boolean: encountered end-of-file"},
      {"[t]\nk = \"\xE2\x80",  // a character cut short by the end
       "f.toml:2:5: Encountered EOF during incomplete utf-8 code point sequence"},
      // Blanks and line breaks TOML does not take.
      {"[t]\nk\xEF\xBB\xBF= \"x\"\n",  // a Unicode space in a key
       "f.toml:2:2: Error while parsing key: expected space or tab, saw '\\uFEFF'"},
      {"[t]\n# a\rb\n",  // a carriage return alone in a comment
       "f.toml:2:5: Error while parsing comment: expected '\\n' after '\\r', saw 'b'"},
      {"[t]\n# a\x0C"
       "b\n",  // a form feed in a comment
       "f.toml:2:4: Error while parsing comment: vertical tabs '\\v' and form-feeds '\\f' are not "
       "legal line breaks in TOML"},
      {"[t]\nk = \"x\"\r",  // a carriage return alone after a value
       "f.toml:2:9: Error while parsing key-value pair: expected '\\n' after '\\r', saw EOF"},
      // Escapes.
      {"[t]\nk = \"\\u12x4\"\n",  // a \u escape with too few digits
       "f.toml:2:10: Error while parsing unicode scalar sequence: expected hex digit, saw 'x'"},
      {"[t]\nk = \"\\uD800\"\n",  // a \u escape of a surrogate
       "f.toml:2:12: Error while parsing unicode scalar sequence: unicode surrogates (U+D800 - "
       "U+DFFF) are explicitly prohibited"},
      {"[t]\nk = \"\\UFFFFFFFF\"\n",  // a \U escape past U+10FFFF
       "f.toml:2:16: Error while parsing unicode scalar sequence: values greater than U+10FFFF are "
       "invalid"},
      // Words, numbers, dates and times, each in the words of its own kind.
      {"[t]\nk = True\n",  // a boolean in capitals
       "f.toml:2:5: Error while parsing boolean: expected 'true', saw 'T'"},
      {"[t]\nk = Inf\n",  // inf in capitals
       "f.toml:2:5: Error while parsing floating-point: expected 'inf', saw 'I'"},
      {"[t]\nk = 0o8\n",  // an octal digit past 7
       "f.toml:2:7: Error while parsing octal integer: expected digit, saw '8'"},
      {"[t]\nk = 012\n",  // a decimal integer with leading zeroes
       "f.toml:2:8: Error while parsing decimal integer: leading zeroes are prohibited"},
      {"[t]\nk = 99999999999999999999\n",  // an integer past 64 bits
       "f.toml:2:25: Error while parsing decimal integer: '99999999999999999999' is not "
       "representable in 64 bits"},
      {"[t]\nk = 1__2\n",  // underscores side by side
       "f.toml:2:7: Error while parsing decimal integer: underscores may only follow digits"},
      {"[t]\nk = 1e\n",  // an exponent without digits
       "f.toml:2:7: Error while parsing floating-point: expected decimal digit, saw '\\n'"},
      {"[t]\nk = +0x1\n",  // a signed hexadecimal integer
       "f.toml:2:5: Error while parsing hexadecimal integer: expected '0', saw '+'"},
      {"[t]\nk = 12x\n",  // an integer then a letter
       "f.toml:2:7: Error while parsing decimal integer: expected digit, saw 'x'"},
      {"[t]\nk = 1.8e308\n",  // a float past the largest double
       "f.toml:2:12: Error while parsing floating-point: '1.8e308' could not be interpreted as a "
       "value"},
      {"[t]\nk = 1979-02-30\n",  // a day past the month's last
       "f.toml:2:15: Error while parsing date: expected day between 1 and 28 (inclusive), saw 30"},
      {"[t]\nk = 1979-13-01\n",  // a month past 12
       "f.toml:2:12: Error while parsing date: expected month between 1 and 12 (inclusive), saw "
       "13"},
      {"[t]\nk = 24:00:00\n",  // an hour past 23, with the hours' range
       "f.toml:2:7: Error while parsing time: expected hour between 0 and 23 (inclusive), saw 24"},
      {"[t]\nk = 2000-01-01T00:00:00+25:00\n",  // an offset's hour past 23
       "f.toml:2:27: Error while parsing date-time offset: expected hour between 0 and 23 "
       "(inclusive), saw 25"},
      {"[t]\nk = 1979-05-27 07:32:60\n",  // a second past 59 in a date-time
       "f.toml:2:24: Error while parsing time: expected second between 0 and 59 (inclusive), saw "
       "60"},
      // Keys and headers: a key named as it is written, found defined again before its value is
      // read.
      {"[t]\nk = \"a\"\nk = 0o8\n",  // a key defined again, before its new value is read
       "f.toml:3:5: Error while parsing key-value pair: cannot redefine existing string 'k'"},
      {"[t]\n\"k\" = \"a\"\n\"k\" = \"b\"\n",  // a quoted key, named with its quotes
       "f.toml:3:7: Error while parsing key-value pair: cannot redefine existing string '\"k\"'"},
      {"[]\n",  // a header with no name
       "f.toml:1:2: Error while parsing table header: tables with blank bare keys are explicitly "
       "prohibited"},
      {"[t]\n\"\"\"k\"\"\" = \"x\"\n",  // a multi-line string as a key
       "f.toml:2:1: Error while parsing key: multi-line strings are prohibited in keys"},
      {"[ [t]]\n",  // a table header with a space between its brackets
       "f.toml:1:3: Error while parsing table header: [[array-of-table]] brackets must be "
       "contiguous (i.e. [ [ this ] ] is prohibited)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FaultOf(c.text), c.fault) << c.text;
}

// The text is decoded 32 bytes at a time: a broken character is the fault when it is in the
// block of the first fault or before it, and an earlier fault is when it is in a later block.
TEST(TomlFaults, BrokenUtf8ComesFirstWithinItsBlockOfText) {
  const Case cases[] = {
      {"[t]\n\xFF",  // invalid UTF-8 right after a line break
       "f.toml:1:4: Encountered invalid utf-8 sequence"},
      {"[t]\nk = x \"\xFF\"\n",  // invalid UTF-8 later in the block of an earlier fault
       "f.toml:2:7: Encountered invalid utf-8 sequence"},
      {"[t]\nk = x\n# ------------------------------------------\xFF\n",  // a later block
       "f.toml:2:5: Error while parsing value: could not determine value type"},
      // The first byte of the second block: no character of that block was decoded before it.
      {"[t]\nk = \"abcdefghijklmnopqrstuvw\xFF\"\n",
       "f.toml:2:29: Encountered invalid utf-8 sequence"},
  };
  for (const Case& c : cases) EXPECT_EQ(FaultOf(c.text), c.fault) << c.text;
}

}  // namespace
}  // namespace boardfile
