/*
 * Settles how the caller's line is to be used, then opens it. PlanLine works from its arguments
 * alone, so the terminal check and the answer of LocaleAsksUtf8 are made beforehand and passed in.
 * The parsers AddLineOptions registers write through references, so parsing has to come before
 * planning. OpenPlannedLine then applies the finished plan to a CallerLine and turns a failure
 * into an exit status.
 */
#include "door/line_plan.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "door/standard_error.h"

namespace door {

LinePlan PlanLine(const std::optional<DropFile>& drop, std::optional<uint32_t> minutes,
                  CharsetOption charset, bool stdinIsTerminal, bool localeUtf8) {
  LinePlan plan;
  // No drop file counts as kLocal, so the kSerial and kTelnet cases are reached only with one and
  // may dereference drop.
  const DropLine line = drop ? drop->line : DropLine::kLocal;
  switch (line) {
    case DropLine::kLocal:
    case DropLine::kBoard:
      // The board gives the door its own standard input and output: a terminal device (a
      // local logon, or a caller on a pseudo-terminal) or the pipes of a stdio door.
      plan.kind = stdinIsTerminal ? LineKind::kTerminal : LineKind::kStdio;
      break;
    case DropLine::kSerial:
      plan.kind = LineKind::kSerial;
      plan.fd = drop->handle;
      break;
    case DropLine::kTelnet:
      plan.kind = LineKind::kTelnet;
      plan.fd = drop->handle;
      break;
  }
  // Only a local line on a terminal is no door; kBoard on a terminal is one, though its kind is
  // kTerminal too.
  plan.door = line != DropLine::kLocal || !stdinIsTerminal;
  // A drop file without ANSI outranks even an explicit charset: kUtf8 still ends as kPlain.
  if (drop && !drop->ansi) {
    plan.output = LineOutput::kPlain;
  } else if (charset != CharsetOption::kAuto) {
    plan.output = charset == CharsetOption::kUtf8 ? LineOutput::kUtf8 : LineOutput::kCp437;
  } else if (plan.door) {
    // A caller's BBS terminal speaks code page 437, whatever the board's own locale.
    plan.output = LineOutput::kCp437;
  } else {
    plan.output = localeUtf8 ? LineOutput::kUtf8 : LineOutput::kCp437;
  }
  if (drop && plan.door) {
    plan.columns = drop->columns;
    plan.rows = drop->rows;
  }
  // The optional is tested, not its value: 0 minutes is a limit of 0 seconds, and 5 gives 300
  // whatever the drop file says.
  if (minutes) {
    plan.secondsLeft = int64_t{*minutes} * 60;
  } else if (drop) {
    plan.secondsLeft = drop->secondsLeft;
  }
  return plan;
}

void AddLineOptions(cli::OptionParser& parser, std::optional<uint32_t>& minutes, uint32_t& bps) {
  constexpr uint32_t kMaxMinutes = 24 * 60;
  constexpr uint32_t kMinBps = 10;
  constexpr uint32_t kMaxBps = 100000000;
  parser.Add("--minutes", [&minutes](const std::string& value) {
    const std::optional<uint32_t> n = cli::ParseWholeNumber(value, 0, kMaxMinutes);
    if (!n) return cli::NotAWholeNumber(value, 0, kMaxMinutes);
    minutes = *n;
    return std::string();
  });
  parser.AddWholeNumber("--bps", kMinBps, kMaxBps, bps);
}

std::optional<int> OpenPlannedLine(CallerLine& line, const LinePlan& plan, const char* program,
                                   const std::string& dropPath) {
  std::string problem;
  line.ShowUtf8(plan.output == LineOutput::kUtf8);
  if (line.Open(plan.kind, plan.fd, problem)) return std::nullopt;
  // Asked before problem is reported, since a caller who hung up also makes Open fail and the drop
  // file is not to blame.
  if (line.Gone()) {
    SayOnStandardError(LineGoneLine(program));
    return cli::kExitLineGone;
  }
  return cli::ReportProblem(program, {dropPath, "line 2 (comm handle): " + problem},
                            cli::kExitBadDropFile);
}

bool LocaleNameSaysUtf8(const char* name) {
  if (name == nullptr) return false;
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The character set follows the dot and ends at a modifier: "de_DE.UTF-8@euro"; some
  // systems name the character set alone ("UTF-8").
  const size_t dot = lower.find('.');
  const size_t start = dot == std::string::npos ? 0 : dot + 1;
  // For "de_DE.UTF-8@euro", start is 6 and '@' is at 11, so 5 characters are taken. Without '@',
  // npos - start still reaches past the end and substr stops there.
  const std::string codeset = lower.substr(start, lower.find('@', start) - start);
  return codeset == "utf-8" || codeset == "utf8";
}

bool LocaleAsksUtf8() {
  const char* name = nullptr;
  // The first non-empty variable hides the later ones, even when it names another character set.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (LocaleNameSaysUtf8(name)) return true;
  return SystemCharsetIsUtf8();
}

}  // namespace door
