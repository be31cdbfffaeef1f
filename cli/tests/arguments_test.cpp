// The option parser as both capture tools use it: a table of command lines, good and bad, over
// one set of options of every kind, and the value checks at their edges.
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cli {
namespace {

// The options a tool would declare: a number, a size, a file, a value checked by hand, one
// that may be repeated and one that takes no value.
struct Parsed {
  uint32_t passes = 7;
  WxH size{1, 1};
  std::string file;
  std::vector<std::string> tags;
  bool quiet = false;
};

OptionParser::Result Parse(std::vector<const char*> args, Parsed& parsed, ArgumentProblem& problem,
                           std::vector<std::string>* plain = nullptr) {
  OptionParser parser;
  if (plain != nullptr) parser.TakePlainArguments(*plain);
  parser.AddWholeNumber("--passes", 0, 1000, parsed.passes);
  parser.Add("--size", [&parsed](const std::string& value) {
    const std::optional<WxH> size = ParseWxH(value, 1, 10);
    if (!size) return NotAWxH(value, 1, 10);
    parsed.size = *size;
    return std::string();
  });
  parser.AddFileName("--out", parsed.file);
  parser.Add(
      "--tag",
      [&parsed](const std::string& value) {
        parsed.tags.push_back(value);
        return std::string();
      },
      OptionParser::Repeat::kEach);
  parser.AddFlag("--quiet", parsed.quiet);
  args.insert(args.begin(), "tool");
  return parser.Parse(static_cast<int>(args.size()), args.data(), problem);
}

TEST(OptionParser, GoodCommandLinesSetEveryValue) {
  struct Case {
    std::vector<const char*> args;
    uint32_t passes;
    uint32_t width, height;
    std::string file;
    std::vector<std::string> tags;
    bool quiet = false;
  } cases[] = {
      {{}, 7, 1, 1, "", {}},
      {{"--passes", "12", "--out", "a.png"}, 12, 1, 1, "a.png", {}},
      {{"--passes=0", "--size=10x3", "--out=x=y"}, 0, 10, 3, "x=y", {}},
      {{"--passes", "0001000"}, 1000, 1, 1, "", {}},
      // A value may look like an option: it is the option's all the same.
      {{"--out", "--passes"}, 7, 1, 1, "--passes", {}},
      {{"--tag", "a", "--tag=b", "--tag", ""}, 7, 1, 1, "", {"a", "b", ""}},
      // A flag takes no value, so the next argument is read as an argument of its own.
      {{"--quiet", "--passes", "3"}, 3, 1, 1, "", {}, true},
      {{"--out", "--quiet"}, 7, 1, 1, "--quiet", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    Parsed parsed;
    ArgumentProblem problem;
    ASSERT_EQ(Parse(c.args, parsed, problem), OptionParser::Result::kRun) << problem.message;
    EXPECT_EQ(parsed.passes, c.passes);
    EXPECT_EQ(parsed.size.width, c.width);
    EXPECT_EQ(parsed.size.height, c.height);
    EXPECT_EQ(parsed.file, c.file);
    EXPECT_EQ(parsed.tags, c.tags);
    EXPECT_EQ(parsed.quiet, c.quiet);
  }
}

TEST(OptionParser, HelpAndVersionWinWhereverTheyStandBeforeABadArgument) {
  using Result = OptionParser::Result;
  const struct {
    std::vector<const char*> args;
    Result result;
  } cases[] = {
      {{"-h"}, Result::kHelp},
      {{"--help"}, Result::kHelp},
      {{"--passes", "3", "--help", "--bogus"}, Result::kHelp},
      {{"--out", "a", "-h", "stray"}, Result::kHelp},
      {{"--version"}, Result::kVersion},
      {{"--passes", "3", "--version", "--bogus"}, Result::kVersion},
      {{"--version", "--help"}, Result::kVersion},
  };
  for (const auto& c : cases) {
    Parsed parsed;
    ArgumentProblem problem;
    EXPECT_EQ(Parse(c.args, parsed, problem), c.result) << c.args.front();
  }
  // A bad argument before it is still reported.
  Parsed parsed;
  ArgumentProblem problem;
  EXPECT_EQ(Parse({"--bogus", "--help"}, parsed, problem), OptionParser::Result::kBad);
  EXPECT_EQ(problem.argument, "--bogus");
}

TEST(OptionParser, BadCommandLinesNameTheArgumentAndSayWhy) {
  struct Case {
    std::vector<const char*> args;
    const char* argument;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "--bogus", "unknown option (see --help)"},
      {{"--bogus=1"}, "--bogus", "unknown option (see --help)"},
      {{"-x"}, "-x", "unknown option (see --help)"},
      {{"--out", "a", "stray"}, "stray", "unexpected argument (see --help)"},
      {{"--help=yes"}, "--help", "takes no value"},
      {{"--version=2"}, "--version", "takes no value"},
      {{"--passes"}, "--passes", "needs a value"},
      {{"--passes", "5", "--passes", "6"}, "--passes", "given twice"},
      {{"--passes=5", "--passes"}, "--passes", "given twice"},
      {{"--passes", "abc"}, "--passes", "'abc' is not a whole number from 0 to 1000"},
      {{"--passes", "-1"}, "--passes", "'-1' is not a whole number from 0 to 1000"},
      {{"--passes", "+5"}, "--passes", "'+5' is not a whole number from 0 to 1000"},
      {{"--passes", "1001"}, "--passes", "'1001' is not a whole number from 0 to 1000"},
      {{"--passes="}, "--passes", "'' is not a whole number from 0 to 1000"},
      {{"--size", "0x3"}, "--size", "'0x3' is not WxH with W and H from 1 to 10"},
      {{"--size", "4"}, "--size", "'4' is not WxH with W and H from 1 to 10"},
      {{"--size", "4x4x4"}, "--size", "'4x4x4' is not WxH with W and H from 1 to 10"},
      {{"--size", "4X4"}, "--size", "'4X4' is not WxH with W and H from 1 to 10"},
      {{"--out="}, "--out", "needs a file name"},
      {{"--out", ""}, "--out", "needs a file name"},
      {{"--quiet=yes"}, "--quiet", "takes no value"},
      {{"--quiet="}, "--quiet", "takes no value"},
      {{"--quiet", "--quiet"}, "--quiet", "given twice"},
      {{"--quiet", "stray"}, "stray", "unexpected argument (see --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    Parsed parsed;
    ArgumentProblem problem;
    EXPECT_EQ(Parse(c.args, parsed, problem), OptionParser::Result::kBad);
    EXPECT_EQ(problem.argument, c.argument);
    EXPECT_EQ(problem.message, c.message);
  }
}

// A door's drop file, or a plain argument of the BBS's own, is no reason to stop: they are
// handed over in order. An option of the program's own is still checked, an unknown --option
// (a sysop's typo) is refused, and help and version still answer.
TEST(OptionParser, PlainArgumentsAreHandedOverAndUnknownOptionsRefused) {
  Parsed parsed;
  ArgumentProblem problem;
  std::vector<std::string> plain;
  ASSERT_EQ(Parse({"DOOR.SYS", "--out", "a.toml", "-N1", "/N:2"}, parsed, problem, &plain),
            OptionParser::Result::kRun)
      << problem.message;
  EXPECT_EQ(parsed.file, "a.toml");
  EXPECT_EQ(plain, (std::vector<std::string>{"DOOR.SYS", "-N1", "/N:2"}));
  EXPECT_EQ(Parse({"DOOR.SYS", "--dropflie", "x"}, parsed, problem, &plain),
            OptionParser::Result::kBad);
  EXPECT_EQ(problem.argument, "--dropflie");
  EXPECT_EQ(problem.message, "unknown option (see --help)");
  EXPECT_EQ(Parse({"DOOR.SYS", "--out"}, parsed, problem, &plain), OptionParser::Result::kBad);
  EXPECT_EQ(problem.argument, "--out");
  EXPECT_EQ(Parse({"--out", "a", "--out", "b"}, parsed, problem, &plain),
            OptionParser::Result::kBad);
  EXPECT_EQ(problem.message, "given twice");
  EXPECT_EQ(Parse({"-x", "--version"}, parsed, problem, &plain), OptionParser::Result::kVersion);
  EXPECT_EQ(Parse({"DOOR.SYS", "-h"}, parsed, problem, &plain), OptionParser::Result::kHelp);
}

// A flag is set by its name alone; the argument after it is the next argument, not its value.
TEST(OptionParser, FlagsTakeNoValue) {
  const auto parse = [](std::vector<const char*> args, bool& flag, std::string& file,
                        ArgumentProblem& problem) {
    OptionParser parser;
    parser.AddFlag("--utf8", flag);
    parser.AddFileName("--out", file);
    args.insert(args.begin(), "tool");
    return parser.Parse(static_cast<int>(args.size()), args.data(), problem);
  };
  bool flag = false;
  std::string file;
  ArgumentProblem problem;
  ASSERT_EQ(parse({"--utf8", "--out", "a"}, flag, file, problem), OptionParser::Result::kRun);
  EXPECT_TRUE(flag);
  EXPECT_EQ(file, "a");
  flag = false;
  ASSERT_EQ(parse({"--out", "a"}, flag, file, problem), OptionParser::Result::kRun);
  EXPECT_FALSE(flag);
  EXPECT_EQ(parse({"--utf8=yes"}, flag, file, problem), OptionParser::Result::kBad);
  EXPECT_EQ(problem.message, "takes no value");
  EXPECT_EQ(parse({"--utf8", "--utf8"}, flag, file, problem), OptionParser::Result::kBad);
  EXPECT_EQ(problem.message, "given twice");
}

TEST(ValueChecks, WholeNumbersKeepToTheirRangeWithoutOverflowing) {
  EXPECT_EQ(ParseWholeNumber("0", 0, 0), 0u);
  EXPECT_EQ(ParseWholeNumber("4294967295", 0, 4294967295u), 4294967295u);
  EXPECT_EQ(ParseWholeNumber("4294967296", 0, 4294967295u), std::nullopt);
  // Twenty digits would wrap a 64-bit accumulator.
  EXPECT_EQ(ParseWholeNumber("99999999999999999999", 0, 4294967295u), std::nullopt);
  EXPECT_EQ(ParseWholeNumber("18446744073709551617", 0, 4294967295u), std::nullopt);
  EXPECT_EQ(ParseWholeNumber("4", 5, 9), std::nullopt);
  EXPECT_EQ(ParseWholeNumber(" 5", 0, 9), std::nullopt);
  EXPECT_EQ(ParseWholeNumber("5 ", 0, 9), std::nullopt);
}

TEST(ValueChecks, HexBytesAreOneOrTwoDigitsOfEitherCase) {
  struct Case {
    const char* text;
    std::optional<uint8_t> value;
  } cases[] = {{"07", 0x07},         {"7", 0x07},           {"9e", 0x9E},
               {"9E", 0x9E},         {"fF", 0xFF},          {"00", 0x00},
               {"", std::nullopt},   {"100", std::nullopt}, {"g0", std::nullopt},
               {"0x", std::nullopt}, {"-1", std::nullopt},  {"G", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseHexByte(c.text), c.value) << c.text;
}

// Every byte on its own and beside a digit: only the 22 hexadecimal digits count, so no byte
// that folds onto a digit by its case bit (10h onto '0', 11h onto '1') passes for one.
TEST(ValueChecks, OnlyHexadecimalDigitsMakeAHexByte) {
  const std::string digits = "0123456789abcdefABCDEF";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool digit = digits.find(c) != std::string::npos;
    SCOPED_TRACE(byte);
    EXPECT_EQ(ParseHexByte(std::string(1, c)).has_value(), digit);
    EXPECT_EQ(ParseHexByte(std::string{'1', c}).has_value(), digit);
    EXPECT_EQ(ParseHexByte(std::string{c, '1'}).has_value(), digit);
  }
  EXPECT_EQ(ParseHexByte("\x11\x12"), std::nullopt);
}

// Values are quoted with their control bytes escaped, so an error stays one line and sends the
// terminal nothing to act on; the reported line escapes a stray argument's bytes too.
TEST(ValueChecks, QuotedValuesAndReportedLinesHoldNoControlBytes) {
  struct Case {
    std::string text;
    const char* quoted;
  } cases[] = {{"plain", "'plain'"},
               {"two\nlines", "'two\\nlines'"},
               {"\x1b[2J\x1b]0;title\x07", "'\\x1B[2J\\x1B]0;title\\x07'"},
               {"tab\there\r", "'tab\\there\\r'"},
               {"back\\slash", "'back\\\\slash'"},
               {std::string("nul\0del\x7f", 8), "'nul\\x00del\\x7F'"},
               {"caf\xc3\xa9 \xe2\x96\xa0", "'caf\xc3\xa9 \xe2\x96\xa0'"},
               // Bytes of no printable UTF-8: the 8-bit CSI alone or as U+009B, a cut-off or
               // overlong sequence, a surrogate.
               {"\x9b" "2J\xc2\x9b" "2J", "'\\x9B2J\\xC2\\x9B2J'"},
               {"\xe2\x96 \xc0\xaf \xed\xa0\x80 \xff", "'\\xE2\\x96 \\xC0\\xAF \\xED\\xA0\\x80 \\xFF'"}};
  for (const Case& c : cases) EXPECT_EQ(Quoted(c.text), c.quoted) << c.quoted;

  testing::internal::CaptureStderr();
  EXPECT_EQ(ReportProblem("tool", {"stray\n\x1b[31m", "cannot write 'x': reason"}, 3), 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tool: stray\\n\\x1B[31m: cannot write 'x': reason\n");
}

}  // namespace
}  // namespace cli
