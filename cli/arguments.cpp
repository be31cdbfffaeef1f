#include "cli/arguments.h"

#include <algorithm>
#include <cstdio>

namespace cli {

namespace {

// The length of the UTF-8 character of a printable code point that starts text, or 0 for a byte
// that starts none (a lone 80h-FFh byte, an overlong or cut-off sequence, a surrogate) and for
// the C1 controls U+0080 to U+009F, which a terminal may act on as it does on 9Bh.
size_t PrintableUtf8Length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) return 0;
  uint32_t code = lead & (0x3F >> (length - 1));
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code <= 0x9F) return 0;
  return length;
}

// text with each control byte, and each byte that is no part of printable UTF-8, written as an
// escape, so that it shows on one line and sends the terminal nothing to act on; backslashes
// too when escapes must read back unambiguously.
std::string Escaped(std::string_view text, bool backslashes) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t utf8 = c >= 0x80 ? PrintableUtf8Length(text.substr(i)) : 0;
    if (utf8 > 0) {
      out.append(text.substr(i, utf8));
      i += utf8 - 1;
    } else if (c == '\\' && backslashes) {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c >= 0x7F) {
      // By hand, not with snprintf: the web page's code then carries no printf at all.
      out += "\\x";
      out += "0123456789ABCDEF"[c >> 4];
      out += "0123456789ABCDEF"[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

int ReportProblem(const char* program, const ArgumentProblem& problem, int status) {
  // A stray argument is printed as given, and a message may carry a system's text: neither
  // may break the line.
  const std::string line = std::string(program) + ": " + Escaped(problem.argument, false) + ": " +
                           Escaped(problem.message, false) + "\n";
  std::fputs(line.c_str(), stderr);
  return status;
}

std::string Quoted(std::string_view text) { return "'" + Escaped(text, true) + "'"; }

std::optional<uint32_t> ParseWholeNumber(std::string_view text, uint32_t low, uint32_t high) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Past high already: stop before a long run of digits could overflow.
    if (value > high) return std::nullopt;
  }
  if (value < low) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::string NotAWholeNumber(std::string_view text, uint32_t low, uint32_t high) {
  return Quoted(text) + " is not a whole number from " + std::to_string(low) + " to " +
         std::to_string(high);
}

std::optional<WxH> ParseWxH(std::string_view text, uint32_t low, uint32_t high) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<uint32_t> width = ParseWholeNumber(text.substr(0, x), low, high);
  const std::optional<uint32_t> height = ParseWholeNumber(text.substr(x + 1), low, high);
  if (!width || !height) return std::nullopt;
  return WxH{*width, *height};
}

std::string NotAWxH(std::string_view text, uint32_t low, uint32_t high) {
  return Quoted(text) + " is not WxH with W and H from " + std::to_string(low) + " to " +
         std::to_string(high);
}

std::optional<uint8_t> ParseHexByte(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    const char lower = static_cast<char>(c | 0x20);
    if (c >= '0' && c <= '9')
      value = value * 16 + static_cast<unsigned>(c - '0');
    else if (lower >= 'a' && lower <= 'f')
      value = value * 16 + static_cast<unsigned>(lower - 'a' + 10);
    else
      return std::nullopt;
  }
  return static_cast<uint8_t>(value);
}

void OptionParser::Add(std::string name, Handler handler, Repeat repeat) {
  options_.push_back({std::move(name), std::move(handler), repeat});
}

void OptionParser::AddWholeNumber(std::string name, uint32_t low, uint32_t high, uint32_t& target,
                                  Repeat repeat) {
  Add(
      std::move(name),
      [low, high, &target](const std::string& value) {
        const std::optional<uint32_t> number = ParseWholeNumber(value, low, high);
        if (!number) return NotAWholeNumber(value, low, high);
        target = *number;
        return std::string();
      },
      repeat);
}

void OptionParser::AddFileName(std::string name, std::string& target, Repeat repeat) {
  Add(
      std::move(name),
      [&target](const std::string& value) {
        if (value.empty()) return std::string("needs a file name");
        target = value;
        return std::string();
      },
      repeat);
}

void OptionParser::AddFlag(std::string name, bool& target) {
  Add(std::move(name), [&target](const std::string&) {
    target = true;
    return std::string();
  });
  options_.back().takesValue = false;
}

OptionParser::Result OptionParser::Parse(int argc, const char* const* argv,
                                         ArgumentProblem& problem) const {
  std::vector<const Option*> seen;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") return Result::kHelp;
    if (arg == "--version") return Result::kVersion;
    std::string name(arg);
    std::string value;
    bool hasValue = false;
    const size_t equals = arg.find('=');
    if (arg.starts_with("--") && equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      hasValue = true;
    }
    const auto option = std::find_if(options_.begin(), options_.end(),
                                     [&name](const Option& o) { return o.name == name; });
    if (option == options_.end()) {
      if (plain_ != nullptr && !arg.starts_with("--")) {
        plain_->emplace_back(arg);
        continue;
      }
      problem = {name, name == "--help" || name == "--version" ? "takes no value"
                       : arg.starts_with("-")                  ? "unknown option (see --help)"
                                              : "unexpected argument (see --help)"};
      return Result::kBad;
    }
    if (option->repeat == Repeat::kOnce) {
      if (std::find(seen.begin(), seen.end(), &*option) != seen.end()) {
        problem = {name, "given twice"};
        return Result::kBad;
      }
      seen.push_back(&*option);
    }
    if (!option->takesValue) {
      if (hasValue) {
        problem = {name, "takes no value"};
        return Result::kBad;
      }
    } else if (!hasValue) {
      if (i + 1 == argc) {
        problem = {name, "needs a value"};
        return Result::kBad;
      }
      value = argv[++i];
    }
    std::string message = option->handler(value);
    if (!message.empty()) {
      problem = {name, std::move(message)};
      return Result::kBad;
    }
  }
  return Result::kRun;
}

int FinishParse(OptionParser::Result result, const char* program, std::string_view usage,
                const ArgumentProblem& problem) {
  switch (result) {
    case OptionParser::Result::kHelp:
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return 0;
    case OptionParser::Result::kVersion:
      std::printf("%s %s\n", program, ADS_VERSION);
      return 0;
    case OptionParser::Result::kBad:
    case OptionParser::Result::kRun:
      break;
  }
  return ReportProblem(program, problem);
}

}  // namespace cli
