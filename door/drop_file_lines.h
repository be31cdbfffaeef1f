// The lines of a drop file as its readers take them (drop_file.cpp): split at any line end, a
// DOS end-of-file byte ending the text, each line's number and the field it holds named in
// every fault.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/drop_file.h"

namespace door::drop_lines {

// Past this a number only needs to be known as huge: it is clamped long before.
constexpr int64_t kSaturated = int64_t{1} << 40;

std::string Upper(std::string_view text);
std::string_view Trimmed(std::string_view text);
// The file's lines, ended by CR LF, LF or a lone CR; a DOS end-of-file byte ends the text.
std::vector<std::string_view> SplitLines(std::string_view text);
// A signed whole number, or with fraction allowed a decimal one, whose fraction is dropped;
// blanks around it. Huge values saturate instead of overflowing.
std::optional<int64_t> ParseNumber(std::string_view text, bool fraction);

// The lines of one file with the names of the fields read from them, so that every fault
// names the line and what it should hold.
class Fields {
 public:
  explicit Fields(std::string_view text) : lines_(SplitLines(text)) {}

  bool Has(int line) const { return line >= 1 && static_cast<size_t>(line) <= lines_.size(); }
  // The line's text without blanks around it; empty where the file is shorter.
  std::string_view Text(int line) const { return Has(line) ? Trimmed(lines_[line - 1]) : ""; }

  // A needed line; false, with problem set, when the file is too short to hold it.
  bool Need(int line, const char* what, std::string& problem) const {
    if (Has(line)) return true;
    problem = Where(line, what) + " is missing: the file has " + std::to_string(lines_.size()) +
              (lines_.size() == 1 ? " line" : " lines");
    return false;
  }

  std::optional<int64_t> Number(int line, const char* what, bool fraction,
                                std::string& problem) const {
    if (!Need(line, what, problem)) return std::nullopt;
    const std::optional<int64_t> value = ParseNumber(Text(line), fraction);
    if (!value) problem = Where(line, what) + ": " + cli::Quoted(Text(line)) + " is not a number";
    return value;
  }

  // A line that may be missing or blank: fallback then. A value that is no number is a fault.
  std::optional<int64_t> NumberOr(int line, const char* what, int64_t fallback,
                                  std::string& problem) const {
    if (Text(line).empty()) return fallback;
    return Number(line, what, false, problem);
  }

  // "COMn" or "COMn:", any letter case: COM0 is a local logon, any other port a caller on the
  // line the board gave the door.
  std::optional<DropLine> ComPort(int line, std::string& problem) const {
    const char* what = "comm port";
    if (!Need(line, what, problem)) return std::nullopt;
    std::string text = Upper(Text(line));
    if (!text.empty() && text.back() == ':') text.pop_back();
    std::optional<int64_t> port;
    if (text.starts_with("COM")) port = ParseNumber(std::string_view(text).substr(3), false);
    if (!port || *port < 0) {
      problem =
          Where(line, what) + ": " + cli::Quoted(Text(line)) + " is not COMn: (COM0: is local)";
      return std::nullopt;
    }
    return *port == 0 ? DropLine::kLocal : DropLine::kBoard;
  }

  static std::string Where(int line, const char* what) {
    return "line " + std::to_string(line) + " (" + what + ")";
  }

 private:
  std::vector<std::string_view> lines_;
};

}  // namespace door::drop_lines
