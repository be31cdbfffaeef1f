// The reader every board goes through: Unicode to code page 437, the place of each fault,
// and the texts the writers quote.
#include "boardfile/board_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "boardfile/board_section.h"
#include "boardfile/board_texts.h"

namespace boardfile {
namespace {

constexpr std::array<std::string_view, 1> kKey = {"k"};

// The value of k in a one-key section [t] of a file "f.toml" holding line.
std::string ValueOf(const std::string& line) {
  const BoardFile file = BoardFile::Parse("[t]\n" + line + "\n", "f.toml");
  return file.Open("t", kKey).Text("k").chars;
}

// The one line of the first fault of a file.
std::string FaultOf(const std::string& text) {
  try {
    const BoardFile file = BoardFile::Parse(text, "f.toml");
    file.Open("t", kKey).Text("k");
  } catch (const BoardFileError& e) {
    return e.what();
  }
  return "no fault";
}

TEST(BoardFileCharacters, EachMapsToItsCodePage437Code) {
  const struct {
    const char* line;
    const char* cp437;
  } cases[] = {
      {"k = \"a \xE2\x96\xA0 b\"", "a \xFE b"},          // the small square
      {"k = \"\xC2\xB7\"", "\xFA"},                      // the middle dot
      {"k = \"\xE2\x95\x90\xE2\x94\x82\"", "\xCD\xB3"},  // box drawing
      {"k = \"caf\xC3\xA9 \xC3\x91\"", "caf\x82 \xA5"},  // accented letters
      {"k = \"\\u00e9\\u00a0\"", "\x82\xFF"},            // escapes, the no-break space
      {"k = 'lit\\eral'", "lit\\eral"},                  // a literal string keeps its backslash
      {"k = \"\xE2\x8C\x82\"", "\x7F"},                  // the house, code 7Fh
      {"k = \"\"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueOf(c.line), c.cp437) << c.line;
}

TEST(BoardFileCharacters, WhatNoScreenShowsIsRefusedAtTheCharacter) {
  const struct {
    const char* text;
    const char* fault;
  } cases[] = {
      {"[t]\nk = \"ab\xE2\x82\xAC\"\n",
       "f.toml:2:8: t.k: U+20AC EURO SIGN is not a character of code page 437"},
      {"[t]\nk = \"a\\tb\"\n",
       "f.toml:2:7: t.k: control character U+0009 (only characters you can see)"},
      {"[t]\nk = \"\\u00e9\\u0007\"\n",
       "f.toml:2:12: t.k: control character U+0007 (only characters you can see)"},
      {"[t]\nk = 'x\xC3\xA9\xE2\x82\xAC'\n",
       "f.toml:2:8: t.k: U+20AC EURO SIGN is not a character of code page 437"},
      {"[t]\nk = \"\"\"\nab\\u0001\"\"\"\n",
       "f.toml:3:3: t.k: control character U+0001 (only characters you can see)"},
      {"[t]\nk = \"\"\"ab \\\n   c\xF0\x9F\x98\x80\"\"\"\n",
       "f.toml:3:5: t.k: U+1F600 is not a character of code page 437"},
      {"[t]\nk = \"\\u007f\"\n",
       "f.toml:2:6: t.k: control character U+007F (only characters you can see)"},
      // A character the names know, with what looks like it; the second set of controls.
      {"[t]\nk = \"Kettle \xE2\x80\x94 BBS\"\n",
       "f.toml:2:13: t.k: U+2014 EM DASH is not a character of code page 437; '-' looks like it"},
      {"[t]\nk = \"\\u00e9\\u201d\"\n",
       "f.toml:2:12: t.k: U+201D RIGHT DOUBLE QUOTATION MARK is not a character of code page 437; "
       "'\"' looks like it"},
      {"[t]\nk = \"a\xC2\x85\"\n",
       "f.toml:2:7: t.k: control character U+0085 (only characters you can see)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FaultOf(c.text), c.fault) << c.text;
}

TEST(BoardFileFaults, AreOneLineAtTheirPlace) {
  const struct {
    const char* text;
    const char* fault;
  } cases[] = {
      {"[t]\nk = 3\n", "f.toml:2:5: t.k must be a string in double quotes"},
      {"[t]\nj = \"x\"\n", "f.toml:2:5: unknown key t.j"},
      {"[u]\nk = \"x\"\n", "f.toml:1:1: no [t] section"},
      {"[t]\n", "f.toml:1:1: t.k is missing"},
      {"t = 1\n", "f.toml:1:5: t must be a section"},
  };
  for (const auto& c : cases) EXPECT_EQ(FaultOf(c.text), c.fault) << c.text;
  // The parser's own messages keep to one printable line, whatever the file held.
  const std::string syntax = FaultOf("[t]\nk = \"abc\n\xC3\xA9\x1B[2J = 1\n");
  EXPECT_EQ(syntax.rfind("f.toml:2:", 0), 0u) << syntax;
  for (const char ch : syntax) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << syntax;
}

// A file of the shapes that run a recursive parser out of stack: each is one line, before the
// parser sees it, however far it goes; a shape well within the bounds still loads.
TEST(BoardFileFaults, DeepKeysAndNestingAreRefusedBeforeParsing) {
  const auto parts = [](int n, const char* part) {
    std::string key = part;
    for (int i = 1; i < n; ++i) key += std::string(".") + part;
    return key;
  };
  const struct {
    std::string text;
    const char* fault;
  } cases[] = {
      {parts(50000, "k") + " = 1\n",
       "f.toml:1:1: a key of more than 16 parts; a board file's keys have one or two"},
      {"[t]\nk = \"x\"\n[" + parts(100000, "a") + "]\n",
       "f.toml:3:2: a key of more than 16 parts; a board file's keys have one or two"},
      {"[t]\n" + parts(17, "'q.'") + " = 1\n",
       "f.toml:2:1: a key of more than 16 parts; a board file's keys have one or two"},
      {"x = " + std::string(20000, '[') + std::string(20000, ']') + "\n",
       "f.toml:1:21: lists and tables nested more than 16 deep; a board file needs two"},
      {"y = { a = { b = { c = { d = { e = { f = { g = { h = { i = { j = { k = { l = { m = { n = "
       "{ o = { p = { q = 1 } } } } } } } } } } } } } } } } }\n",
       "f.toml:1:101: lists and tables nested more than 16 deep; a board file needs two"},
  };
  for (const auto& c : cases) EXPECT_EQ(FaultOf(c.text), c.fault) << c.text.substr(0, 60);
  // Dots and brackets inside strings and comments are no keys or lists.
  EXPECT_EQ(ValueOf("k = \"" + parts(40, "a") + "[[[[[[[[[[[[[[[[[[[[\" # " + parts(40, "b")),
            parts(40, "a") + std::string(20, '['));
  EXPECT_EQ(FaultOf("[t]\n" + parts(16, "k") + " = 1\n"),
            "f.toml:2:1: t.k must be a string in double quotes");
}

// A board's own sections refuse every other key or table at the top of the file, typed above
// the first section or misspelt, with its place; a plain name is repeated, any other is not.
TEST(BoardFileFaults, AKeyOrTableOutsideTheBoardSectionsIsNamed) {
  constexpr std::array<std::string_view, 1> kTitle = {"title"};
  const struct {
    const char* text;
    const char* fault;
  } cases[] = {
      {"title = \"MY OWN BBS\"\n[tunnelad]\ntitle = \"A\"\n",
       "f.toml:1:9: unknown key title; each text belongs in [tunnelad] or [bannerad]"},
      {"[tunnelad]\ntitle = \"A\"\n[tunelad]\ntitle = \"B\"\n",
       "f.toml:3:1: unknown section [tunelad]; a board file has [tunnelad] and [bannerad]"},
      {"[tunnelad]\ntitle = \"A\"\n[\"tunnel ad \u00e9\"]\n",
       "f.toml:3:1: unknown section here; a board file has [tunnelad] and [bannerad]"},
  };
  for (const auto& c : cases) {
    std::string fault = "no fault";
    try {
      BoardFile::Parse(c.text, "f.toml").Open("tunnelad", kTitle);
    } catch (const BoardFileError& e) {
      fault = e.what();
    }
    EXPECT_EQ(fault, c.fault) << c.text;
  }
  // Both sections, and nothing else, are a board.
  const BoardFile both = BoardFile::Parse("[tunnelad]\ntitle = \"A\"\n[bannerad]\n", "f.toml");
  EXPECT_EQ(both.Open("tunnelad", kTitle).Text("title").chars, "A");
}

TEST(BoardFileFaults, AFileThatCannotBeReadIsOneLineToo) {
  try {
    BoardFile::Read("/nonexistent/board.toml");
    FAIL() << "read a file that is not there";
  } catch (const BoardFileError& e) {
    EXPECT_STREQ(e.what(),
                 "/nonexistent/board.toml:1:1: cannot be read: No such file or directory");
  }
}

// TOML's forms that a sysop may write a board in, each read to the same text.
TEST(BoardFileToml, EveryFormOfAStringAndATableReads) {
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"[t]\nk = \"\"\"\nab\"\"\"\n", "ab"},             // the first line break is dropped
      {"[t]\nk = \"\"\"a \\\n    b\"\"\"\n", "a b"},     // a line-ending backslash
      {"[t]\nk = \"\"\"a\"\"\"\"\"\n", "a\"\""},         // quotes before the closing three
      {"[t]\nk = '''it's'''\n", "it's"},                 // a multi-line literal string
      {"\xEF\xBB\xBF[t]\r\nk = \"x\" # note\r\n", "x"},  // a byte-order mark, CR LF, a comment
      {"t.k = \"dotted\"\n", "dotted"},
      {"t = { k = \"inline\" }\n", "inline"},
      {"[t]\n\"k\" = \"quoted key\"\n", "quoted key"},
      {"[t]\nn = 1_000\nf = -1.5e3\nd = 1979-05-27 07:32:00Z\nk = \"x\"\n", "x"},
  };
  for (const auto& c : cases) {
    std::string value = "no value";
    try {
      const BoardFile file = BoardFile::Parse(c.text, "f.toml");
      constexpr std::array<std::string_view, 4> kKeys = {"k", "n", "f", "d"};
      value = file.Open("t", kKeys).Text("k").chars;
    } catch (const BoardFileError& e) {
      value = e.what();
    }
    EXPECT_EQ(value, c.value) << c.text;
  }
  // An array of tables, in the file's order.
  constexpr std::array<std::string_view, 1> kGroups = {"g"};
  const BoardFile file = BoardFile::Parse("[[t.g]]\nk = \"1\"\n[[t.g]]\nk = \"2\"\n", "f.toml");
  const std::vector<BoardFile::Section> groups = file.Open("t", kGroups).TableList("g", kKey);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1].Text("k").chars, "2");
  EXPECT_EQ(groups[1].PlaceOf("k").line, 4u);
}

// What is not TOML is one line at the character that shows it, in the words the board tool
// has always used.
TEST(BoardFileToml, WhatIsNotTomlIsOneLineAtItsPlace) {
  const struct {
    const char* text;
    const char* fault;
  } cases[] = {
      {"[t]\nk \"x\"\n", "f.toml:2:3: Error while parsing key-value pair: expected '=', saw '\"'"},
      {"[t]\nk = x\n", "f.toml:2:5: Error while parsing value: could not determine value type"},
      {"[t]\nk = \"x\n",
       "f.toml:2:7: Error while parsing string: unescaped control characters "
       "other than TAB (U+0009) are explicitly prohibited"},
      {"[t]\nk = \"x\" y\n",
       "f.toml:2:9: Error while parsing key-value pair: expected a comment "
       "or whitespace, saw 'y'"},
      {"[t]\nk = [\"a\" \"b\"]\n",
       "f.toml:2:10: Error while parsing array: expected comma or closing ']', saw '\"'"},
      {"[t]\nk = \"a\"\nk = \"b\"\n",
       "f.toml:3:5: Error while parsing key-value pair: cannot redefine existing string 'k'"},
      {"[t]\n[t]\n",
       "f.toml:2:1: Error while parsing table header: cannot redefine existing "
       "table 't'"},
      {"[t]\nk = \"\\x41\"\n",
       "f.toml:2:7: Error while parsing string: escape sequence '\\x' is "
       "not supported in TOML 1.0.0 and earlier"},
      {"[t]\nk = { a = \"1\" b = \"2\" }\n",
       "f.toml:2:15: Error while parsing inline table: expected comma or closing '}', saw 'b'"},
      {"[t]\nk = tru\n", "f.toml:2:8: Error while parsing boolean: expected 'true', saw 'tru?'"},
      {"[t]\nk = \"ab\xC3\"\n", "f.toml:2:7: Encountered invalid utf-8 sequence"},
      {"[t]\n# a\x01\n",
       "f.toml:2:4: Error while parsing comment: control characters other than "
       "TAB (U+0009) are explicitly prohibited in comments"},
      {"[t\n", "f.toml:1:3: Error while parsing table header: expected ']', saw '\\n'"},
      {"[t]\nk =\n", "f.toml:2:4: Error while parsing key-value pair: expected value, saw '\\n'"},
  };
  for (const auto& c : cases) EXPECT_EQ(FaultOf(c.text), c.fault) << c.text;
}

TEST(BoardFileWriting, EveryCodeFromBlankUpComesBackFromItsTomlString) {
  std::string all;
  for (int code = 0x20; code <= 0xFF; ++code) all += static_cast<char>(code);
  EXPECT_EQ(ValueOf("k = " + TomlString(all)), all);
  // An octal escape ends after three digits, so a digit that follows stays a digit.
  EXPECT_EQ(CppString("\xFA"
                      "1\"?\\"),
            "\"\\3721\\042\\077\\134\"");
}

}  // namespace
}  // namespace boardfile
