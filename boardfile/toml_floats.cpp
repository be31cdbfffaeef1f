// The TOML parser's floats: the digits, point, exponent and underscores of a decimal one, its
// range (without converting it: the reader takes no floating-point library), and the
// hexadecimal ones TOML 1.0 does not have.
#include <algorithm>

#include "boardfile/left_out_values.h"
#include "boardfile/toml_parser.h"

namespace boardfile {

// This parser leaves nothing out.
bool TakeWholeParserWanted() { return false; }

namespace toml_parse {

void Parser::HexFloat() {
  Scope scope(*this, "hexadecimal floating-point");
  Fail("hexadecimal floating-point values are not supported in TOML 1.0.0 and earlier");
}

void Parser::Float() {
  Scope scope(*this, "floating-point");
  if (cp_ == '+' || cp_ == '-') AdvanceNotEof();
  const size_t from = at_;
  size_t count = 0;
  char32_t prev = 0;
  bool decimal = false;
  bool exponent = false;
  char32_t firstWhole = 0;
  while (!Eof() && !IsTerminator(cp_)) {
    const char32_t c = cp_;
    if (Underscore(prev, IsDigit(prev), IsDigit(c))) continue;
    if (count == 128)
      Fail(exponent ? "exceeds length limit of 128 digits"
                    : "exceeds length limit of 128 digits (consider using exponent notation)");
    if (c == '.') {
      if (firstWhole == 0) Fail("expected decimal digit, saw '.'");
      if (exponent) Fail("expected exponent decimal digit or sign, saw '.'");
      if (decimal) Fail("expected decimal digit or exponent, saw '.'");
      decimal = true;
    } else if (c == 'e' || c == 'E') {
      if ((prev != 0 && !IsDigit(prev)) || exponent) Saw("decimal digit");
      decimal = exponent = true;
    } else if (c == '+' || c == '-') {
      if (!exponent) Saw("decimal digit or '.'");
      if (prev != 'e' && prev != 'E') Saw("exponent digit");
    } else if (IsDigit(c)) {
      if (!decimal && firstWhole == 0)
        firstWhole = c;
      else if (!decimal && firstWhole == '0')
        Fail("leading zeroes are prohibited");
    } else {
      Saw("decimal digit");
    }
    ++count;
    prev = c;
    Advance();
  }
  Underscore(prev, false, false);
  if (prev == 'e' || prev == 'E' || prev == '+' || prev == '-' || prev == '.') {
    FailIfEof();
    Saw("decimal digit");
  }
  if (TooLarge(from)) Fail("'" + Unscored(from) + "' could not be interpreted as a value");
}

// Whether the float from from to the current character is past the largest double, which is
// 1.7976931348623158079e308 before it rounds to infinity. Nothing is converted: the decimal
// exponent of the first significant digit and the digits from it decide.
bool Parser::TooLarge(size_t from) const {
  static constexpr char kLargest[] = "17976931348623158079";
  int64_t whole = 0;   // digits before the point
  int64_t first = -1;  // the index of the first significant digit, among all
  int64_t index = 0;
  int order = 0;  // the significant digits against kLargest's, so far
  bool point = false;
  size_t i = from;
  for (; i < at_ && (text_[i] | 0x20) != 'e'; ++i) {
    const char c = text_[i];
    if (c == '.') point = true;
    if (!IsDigit(static_cast<unsigned char>(c))) continue;
    whole += point ? 0 : 1;
    if (first < 0 && c != '0') first = index;
    if (first >= 0) {
      const size_t k = static_cast<size_t>(index - first);
      if (order == 0) order = k < sizeof kLargest - 1 ? c - kLargest[k] : c - '0';
    }
    ++index;
  }
  if (first < 0) return false;
  int64_t exponent = 0;
  bool negative = false;
  for (++i; i < at_; ++i) {
    negative = negative || text_[i] == '-';
    if (IsDigit(static_cast<unsigned char>(text_[i])))
      exponent = std::min<int64_t>(exponent * 10 + (text_[i] - '0'), 1000000);
  }
  const int64_t magnitude = whole - 1 - first + (negative ? -exponent : exponent);
  return magnitude > 308 || (magnitude == 308 && order > 0);
}

}  // namespace toml_parse
}  // namespace boardfile
