// The TOML parser's numbers, dates and times: their characters taken as one token and checked
// for the shape of an integer, a float or an RFC 3339 date or time, and kept as text.
#include "boardfile/toml_parser.h"

namespace boardfile::toml_parse {

// An integer, float, date or time: its characters, checked for the shape of one.
bool Parser::Number(TomlNode& value) {
  std::string token;
  const auto takeRun = [&] {
    for (char32_t c = Peek(); IsBare(c) || c == '+' || c == '.' || c == ':'; c = Peek()) {
      token += static_cast<char>(c);
      Step();
    }
  };
  takeRun();
  // A date and a time may stand apart by one blank: 1979-05-27 07:32:00.
  if (token.size() == 10 && token[4] == '-' && Peek() == ' ' && at_ + 1 < text_.size() &&
      IsDigit(static_cast<unsigned char>(text_[at_ + 1]))) {
    token += ' ';
    Step();
    takeRun();
  }
  value.text = token;
  const std::optional<TomlNode::Kind> kind = NumberKind(token);
  if (!kind) return FailAt(value.place, "value", "could not determine value type");
  value.kind = *kind;
  if (!Terminated()) return Saw("value", "value-terminator");
  return true;
}

bool Parser::Digits(std::string_view s, bool (*digit)(char), bool underscores) {
  if (s.empty() || !digit(s.front()) || !digit(s.back())) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '_' && underscores && digit(s[i + 1]) && digit(s[i - 1])) continue;
    if (!digit(s[i])) return false;
  }
  return true;
}

std::optional<TomlNode::Kind> Parser::NumberKind(std::string_view token) {
  const auto dec = +[](char c) { return c >= '0' && c <= '9'; };
  const auto hex = +[](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  const auto oct = +[](char c) { return c >= '0' && c <= '7'; };
  const auto bin = +[](char c) { return c == '0' || c == '1'; };
  // A date, a time or both: digits and the separators of one, in RFC 3339's shape.
  if ((token.size() >= 8 && token[2] == ':') ||
      (token.size() >= 10 && token[4] == '-' && dec(token[0]) && token[7] == '-')) {
    for (const char c : token)
      if (!dec(c) && std::string_view("-:.TtZz+ ").find(c) == std::string_view::npos)
        return std::nullopt;
    return TomlNode::Kind::kDate;
  }
  if (token.substr(0, 2) == "0x") {
    if (!Digits(token.substr(2), hex, true)) return std::nullopt;
    return TomlNode::Kind::kInteger;
  }
  if (token.substr(0, 2) == "0o") {
    if (!Digits(token.substr(2), oct, true)) return std::nullopt;
    return TomlNode::Kind::kInteger;
  }
  if (token.substr(0, 2) == "0b") {
    if (!Digits(token.substr(2), bin, true)) return std::nullopt;
    return TomlNode::Kind::kInteger;
  }
  std::string_view rest = token;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) rest.remove_prefix(1);
  if (rest == "inf" || rest == "nan") return TomlNode::Kind::kFloat;
  const size_t e = rest.find_first_of("eE");
  std::string_view mantissa = rest.substr(0, e);
  const size_t dot = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, dot);
  if (!Digits(whole, dec, true) || (whole.size() > 1 && whole[0] == '0')) return std::nullopt;
  if (dot != std::string_view::npos && !Digits(mantissa.substr(dot + 1), dec, true))
    return std::nullopt;
  if (e != std::string_view::npos) {
    std::string_view exponent = rest.substr(e + 1);
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.remove_prefix(1);
    if (!Digits(exponent, dec, true)) return std::nullopt;
  }
  return dot == std::string_view::npos && e == std::string_view::npos ? TomlNode::Kind::kInteger
                                                                      : TomlNode::Kind::kFloat;
}

}  // namespace boardfile::toml_parse
