// The command line of every program: options as "--name value" or "--name=value", -h and
// --help, --version, and checks for the kinds of value they take (whole numbers in a range, WxH
// sizes, hexadecimal bytes, file names). The first bad argument becomes one ArgumentProblem that
// names it; ReportProblem prints it as "PROGRAM: ARGUMENT: MESSAGE" and the program exits
// cli::kExitUsage. FinishParse does for main whatever a parse that is not kRun calls for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"

namespace cli {

struct ArgumentProblem {
  std::string argument;  // the option as given, or the stray argument
  std::string message;
};

// Prints the problem on standard error, one line; returns status, for main to return.
int ReportProblem(const char* program, const ArgumentProblem& problem, int status = kExitUsage);

// A value as the checks quote it in their messages: 'text', with backslashes and control bytes
// escaped (\\, \n, \t, \r, \xHH), so that the message stays one line of plain text.
std::string Quoted(std::string_view text);

// Decimal digits only (no sign, no spaces) making a number from low to high.
std::optional<uint32_t> ParseWholeNumber(std::string_view text, uint32_t low, uint32_t high);
// "'TEXT' is not a whole number from LOW to HIGH".
std::string NotAWholeNumber(std::string_view text, uint32_t low, uint32_t high);

struct WxH {
  uint32_t width = 0;
  uint32_t height = 0;
};
// "WxH", each a whole number from low to high.
std::optional<WxH> ParseWxH(std::string_view text, uint32_t low, uint32_t high);
// "'TEXT' is not WxH with W and H from LOW to HIGH".
std::string NotAWxH(std::string_view text, uint32_t low, uint32_t high);

// One or two hexadecimal digits, either case.
std::optional<uint8_t> ParseHexByte(std::string_view text);

class OptionParser {
 public:
  // Takes an option's value; returns what is wrong with it, or an empty string when it is good.
  using Handler = std::function<std::string(const std::string& value)>;
  // kOnce: a second occurrence is an error. kEach: every occurrence goes to the handler.
  enum class Repeat : uint8_t { kOnce, kEach };

  void Add(std::string name, Handler handler, Repeat repeat = Repeat::kOnce);
  void AddWholeNumber(std::string name, uint32_t low, uint32_t high, uint32_t& target,
                      Repeat repeat = Repeat::kOnce);
  // An output file: any name but the empty one.
  void AddFileName(std::string name, std::string& target, Repeat repeat = Repeat::kOnce);
  // An option that takes no value ("--name" alone; "--name=..." is refused): sets target.
  void AddFlag(std::string name, bool& target);

  // Plain arguments go to plain instead of being refused: a door is often started with
  // arguments of the BBS's own, such as a drop file's path or a node number ("-N1" and "/N1"
  // count as plain). An unknown "--option" is still refused.
  void TakePlainArguments(std::vector<std::string>& plain) { plain_ = &plain; }

  enum class Result : uint8_t { kRun, kHelp, kVersion, kBad };
  // Goes through argv[1..argc) in order: kHelp at the first -h or --help, kVersion at the first
  // --version, kBad with the problem at the first bad argument, kRun when every argument was
  // good.
  Result Parse(int argc, const char* const* argv, ArgumentProblem& problem) const;

 private:
  struct Option {
    std::string name;
    Handler handler;
    Repeat repeat;
    bool takesValue = true;
  };
  std::vector<Option> options_;
  std::vector<std::string>* plain_ = nullptr;
};

// What main returns for a parse that is not kRun: for kHelp, usage on standard output and 0;
// for kVersion, "PROGRAM VERSION" on standard output and 0; for kBad, the problem reported and
// cli::kExitUsage.
int FinishParse(OptionParser::Result result, const char* program, std::string_view usage,
                const ArgumentProblem& problem);

}  // namespace cli
