// The TOML parser's dates and times, as RFC 3339 writes them: each part's digits and range,
// the separators between them and a date-time's offset.
#include "boardfile/toml_parser.h"

namespace boardfile::toml_parse {

namespace {

constexpr const char* kHours = "hour between 0 and 23";
constexpr const char* kMinutes = "minute between 0 and 59";

}  // namespace

// count decimal digits as a number, from low to high, or the fault that names what was
// wanted.
uint32_t Parser::Digits(size_t count, const char* what, uint32_t low, uint32_t high,
                        std::string_view range) {
  // Sums from the left: "1979" gives 1, 19, 197, 1979. With the default range of 0 to 9999 a
  // four-digit year cannot fail the check below.
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    FailIfEof();
    if (!IsDigit(cp_)) Saw(what);
    value = value * 10 + (cp_ - '0');
    Advance();
  }
  // Checked once the last digit is passed, so the fault stands at the character after the number:
  // for 1979-13-01, at the second '-'.
  if (value < low || value > high)
    Fail("expected " + std::string(range) + " (inclusive), saw " + Number(value));
  return value;
}

// The separator quoted ("'-'"), and the character after it.
void Parser::Expected(const char* quoted) {
  // quoted[1] is the character between the quotes. Callers rule out the end first, or it would be
  // worded as a character seen.
  if (cp_ != static_cast<char32_t>(quoted[1])) Saw(quoted);
  AdvanceNotEof();
}

// Checks only: Scanned keeps the text up to where this stops. As part of a date-time it leaves the
// next character to DateTime.
void Parser::Date(bool partOfDateTime) {
  Scope scope(*this, "date");
  const uint32_t year = Digits(4, "4-digit year");
  // 2000 is a leap year, 1900 is not.
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  FailIfEof();
  Expected("'-'");
  const uint32_t month = Digits(2, "2-digit month", 1, 12, "month between 1 and 12");
  const uint32_t days = month == 2                                                ? (leap ? 29 : 28)
                        : (month == 4 || month == 6 || month == 9 || month == 11) ? 30
                                                                                  : 31;
  FailIfEof();
  Expected("'-'");
  static constexpr const char* kDays[] = {"day between 1 and 28", "day between 1 and 29",
                                          "day between 1 and 30", "day between 1 and 31"};
  // The month's length picks the wording: 28 gives index 0, 31 gives 3.
  Digits(2, "2-digit day", 1, days, kDays[days - 28]);
  if (!partOfDateTime) Terminated();
}

void Parser::Time(bool partOfDateTime) {
  Scope scope(*this, "time");
  Digits(2, "2-digit hour", 0, 23, kHours);
  FailIfEof();
  Expected("':'");
  Digits(2, "2-digit minute", 0, 59, kMinutes);
  FailIfEof();
  Expected("':'");
  Digits(2, "2-digit second", 0, 59, "second between 0 and 59");
  // An offset's first character ends the time only within a date-time; alone, 07:32:00Z fails at
  // the 'Z'.
  const auto ends = [&] {
    return Eof() || IsTerminator(cp_) ||
           (partOfDateTime && (cp_ == '+' || cp_ == '-' || cp_ == 'Z' || cp_ == 'z'));
  };
  if (ends()) return;
  Expected("'.'");
  size_t fraction = 0;
  while (fraction < 64 && !Eof() && IsDigit(cp_)) {
    ++fraction;
    Advance();
  }
  if (fraction == 0) {
    FailIfEof();
    Saw("fractional digits");
  }
  if (Eof()) return;
  // The loop stops after 64 digits, so a digit here is the 65th.
  if (fraction == 64 && IsDigit(cp_)) Fail("fractional component exceeds maximum precision of 64");
  if (!partOfDateTime) Terminated();
}

void Parser::DateTime() {
  Scope scope(*this, "date-time");
  Date(true);
  FailIfEof();
  if (cp_ != ' ' && cp_ != 'T' && cp_ != 't') Saw("space, 'T' or 't'");
  AdvanceNotEof();
  Time(true);
  if (Eof() || IsTerminator(cp_)) return;
  if (cp_ == 'Z' || cp_ == 'z') {
    Advance();
  } else if (cp_ == '+' || cp_ == '-') {
    // Ends with this block, so a fault from Terminated below names the date-time again.
    Scope offset(*this, "date-time offset");
    AdvanceNotEof();
    Digits(2, "2-digit hour", 0, 23, kHours);
    FailIfEof();
    Expected("':'");
    Digits(2, "2-digit minute", 0, 59, kMinutes);
  }
  // Also catches a stray character after a fraction, as in 07:32:00.5x.
  Terminated();
}

}  // namespace boardfile::toml_parse
