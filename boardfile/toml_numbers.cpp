// The TOML parser's numbers, and how a number, a date or a time is told from another: a value
// that no first character tells is read ahead to its end for the characters it holds, which
// decide what it is taken for; it is then read again as that, and checked (an integer's
// digits and its 64 bits here), but kept as text only.
#include "boardfile/toml_parser.h"

namespace boardfile::toml_parse {

namespace {

// What a value read ahead holds.
enum Trait : unsigned {
  kDigits = 1,
  kB = 1 << 1,  // 0b
  kE = 1 << 2,  // an exponent
  kO = 1 << 3,  // 0o
  kP = 1 << 4,  // a hexadecimal float's exponent
  kT = 1 << 5,
  kX = 1 << 6,  // 0x, +0x, -0x
  kZ = 1 << 7,
  kColon = 1 << 8,
  kPlus = 1 << 9,
  kMinus = 1 << 10,
  kDot = 1 << 11,
  kBeginsSign = 1 << 12,
  kBeginsDigit = 1 << 13,
  kBeginsZero = 1 << 14,
};

constexpr size_t kLookAhead = 127;  // characters read ahead at most

bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The kind the traits make a value, or nothing when they fit none.
enum class Shape { kNone, kInteger, kFloat, kTime, kDate, kDateTime };

Shape ShapeOf(unsigned traits) {
  const unsigned sign = kBeginsSign | kDigits;
  if ((traits & ~kBeginsZero) == (kBeginsDigit | kDigits) || traits == (sign | kMinus) ||
      traits == (sign | kPlus))
    return Shape::kInteger;
  if ((traits & sign) == sign && (traits & (kBeginsDigit | kBeginsZero)) == 0) {
    const unsigned rest = traits & ~sign;
    if ((rest & ~(kE | kDot | kPlus | kMinus)) == 0 && (rest & (kE | kDot)) != 0 &&
        (rest & (kPlus | kMinus)) != 0 && rest != (kDot | kPlus | kMinus))
      return Shape::kFloat;
    return Shape::kNone;
  }
  if ((traits & (kBeginsDigit | kDigits)) != (kBeginsDigit | kDigits)) return Shape::kNone;
  const unsigned rest = traits & ~(kBeginsDigit | kDigits | kBeginsZero);
  if ((rest & kE) != 0 && (rest & ~(kE | kDot | kPlus | kMinus)) == 0 &&
      (rest & (kPlus | kMinus)) != (kPlus | kMinus))
    return Shape::kFloat;
  if (rest == kDot) return Shape::kFloat;
  if (rest == kColon || rest == (kColon | kDot)) return Shape::kTime;
  if (rest == kMinus) return Shape::kDate;
  const unsigned dateTime = rest & ~kDot;
  if (dateTime == (kMinus | kColon | kT) || dateTime == (kPlus | kMinus | kColon | kT) ||
      dateTime == (kMinus | kColon | kZ | kT))
    return Shape::kDateTime;
  return Shape::kNone;
}

}  // namespace

void Parser::Scanned(TomlNode& value) {
  const FilePlace begin = place_;
  unsigned traits = 0;
  if (IsDigit(cp_))
    traits = kBeginsDigit | (cp_ == '0' ? kBeginsZero : 0u);
  else if (cp_ == '+' || cp_ == '-')
    traits = kBeginsSign;
  else
    FailAt(begin, "could not determine value type");
  char32_t chars[kLookAhead + 4] = {};
  size_t count = 0;
  size_t advances = 0;
  bool eofWhileScanning = false;
  const auto has = [&](unsigned t) { return (traits & t) != 0; };
  const auto scan = [&] {
    if (Eof()) return;
    do {
      const char32_t c = cp_;
      if (c != '_') {
        chars[count++] = c;
        const char32_t lower = c | 0x20;
        if (IsDigit(c)) {
          traits |= kDigits;
        } else if (IsLetter(c)) {
          const bool zeroFirst = count == 2 && has(kBeginsZero);
          if (lower == 'b' && zeroFirst) traits |= kB;
          if (lower == 'o' && zeroFirst) traits |= kO;
          if (lower == 'e' && count > 1 && !has(kB | kO | kP | kT | kX | kZ | kColon) &&
              (!has(kPlus | kMinus) || has(kBeginsSign)))
            traits |= kE;
          if (lower == 'p' && has(kX)) traits |= kP;
          if (lower == 'x' && (zeroFirst || (count == 3 && has(kBeginsSign) && chars[1] == '0')))
            traits |= kX;
          if (lower == 't') traits |= kT;
          if (lower == 'z') traits |= kZ;
        } else {
          traits |= c == '+'   ? unsigned{kPlus}
                    : c == '-' ? unsigned{kMinus}
                    : c == '.' ? unsigned{kDot}
                    : c == ':' ? unsigned{kColon}
                               : 0u;
        }
      }
      Advance();
      ++advances;
      eofWhileScanning = Eof();
    } while (advances < kLookAhead && !Eof() && !IsTerminator(cp_));
  };
  const Mark start = Here();
  scan();
  // A date and a time may stand apart by one space: 1979-05-27 07:32:00.
  if (count == 10 && (traits | kBeginsZero) == (kBeginsZero | kBeginsDigit | kDigits | kMinus) &&
      chars[4] == '-' && chars[7] == '-' && !Eof() && cp_ == ' ') {
    const Mark space = Here();
    const size_t spaceAdvances = advances;
    const unsigned spaceTraits = traits;
    const auto backpedal = [&] {
      Back(space);
      advances = spaceAdvances;
      traits = spaceTraits;
      count = 10;
    };
    chars[count++] = ' ';
    traits |= kT;
    Advance();
    ++advances;
    if (Eof() || !IsDigit(cp_)) {
      backpedal();
    } else {
      chars[count++] = cp_;
      Advance();
      ++advances;
      scan();
      if (count == 12) backpedal();
    }
  }
  Back(start);
  value.kind = TomlNode::Kind::kInteger;
  if (count == 1) {
    if (!has(kBeginsDigit))
      Fail(eofWhileScanning ? "encountered end-of-file" : "could not determine value type");
    Advance();
  } else if (has(kP)) {
    HexFloat();
  } else if (has(kX | kO | kB)) {
    Integer(has(kX) ? 16 : has(kO) ? 8 : 2);
  } else if (has(kE) || (has(kBeginsDigit) && chars[1] == '.') ||
             (has(kBeginsSign) && IsDigit(chars[1]) && chars[2] == '.')) {
    value.kind = TomlNode::Kind::kFloat;
    Float();
  } else if (has(kBeginsSign) && count == 2 && has(kDigits)) {
    Advance();
    Advance();
  } else if (has(kBeginsSign) && ((chars[1] | 0x20) == 'i' || (chars[1] | 0x20) == 'n')) {
    InfOrNan(value);
  } else {
    switch (ShapeOf(traits)) {
      case Shape::kInteger:
        if (!eofWhileScanning && advances > kLookAhead - 1)
          Fail("numeric value too long to identify type - cannot exceed 126 characters");
        Integer(10);
        break;
      case Shape::kFloat:
        value.kind = TomlNode::Kind::kFloat;
        Float();
        break;
      case Shape::kTime:
        value.kind = TomlNode::Kind::kTime;
        Time(false);
        break;
      case Shape::kDate:
        value.kind = TomlNode::Kind::kDate;
        Date(false);
        break;
      case Shape::kDateTime:
        value.kind = TomlNode::Kind::kDateTime;
        DateTime();
        break;
      case Shape::kNone:
        FailAt(begin, "could not determine value type");
    }
  }
  // The value's own text, from its first character to where it was read to.
  value.text = std::string(text_.substr(start.at, at_ - start.at));
}

void Parser::Terminated() {
  if (!Eof() && !IsTerminator(cp_)) Saw("value-terminator");
}

void Parser::Integer(int base) {
  static constexpr const char* kScopes[] = {"binary integer", "octal integer",
                                            "hexadecimal integer", "decimal integer"};
  static constexpr size_t kMaxDigits[] = {63, 21, 16, 19};
  const int which = base == 2 ? 0 : base == 8 ? 1 : base == 16 ? 2 : 3;
  Scope scope(*this, kScopes[which]);
  const auto digit = [base](char32_t c) {
    return base == 16 ? IsHex(c) : c >= '0' && c < static_cast<char32_t>('0' + base);
  };
  bool negative = false;
  if (base == 10) {
    negative = cp_ == '-';
    if (cp_ == '+' || cp_ == '-') AdvanceNotEof();
    if (!IsDigit(cp_)) Saw("expected digit or sign");
  } else {
    static constexpr const char* kPrefixes[] = {"'b'", "'o'", "'x'"};
    for (const char* p : {"'0'", kPrefixes[which]}) {
      if (cp_ != static_cast<char32_t>(p[1])) Saw(p);
      AdvanceNotEof();
    }
    if (!digit(cp_)) Saw("digit");
  }
  // A fault quotes the digits, with 0x, 0o or 0b but without sign or underscores.
  const size_t from = base == 10 ? at_ : at_ - 2;
  const char32_t first = cp_;
  size_t count = 0;
  size_t significant = 0;  // from the first that is not a leading zero
  uint64_t value = 0;
  char32_t prev = 0;
  while (!Eof() && !IsTerminator(cp_)) {
    if (Underscore(prev, digit(prev), digit(cp_))) continue;
    if (!digit(cp_)) Saw("digit");
    if (count == 128) Fail("exceeds length limit of 128 digits");
    ++count;
    const uint32_t d = IsDigit(cp_) ? cp_ - '0' : (cp_ | 0x20) - 'a' + 10;
    significant += significant > 0 || d != 0 ? 1 : 0;
    value = value * static_cast<uint64_t>(base) + d;
    prev = cp_;
    Advance();
  }
  Underscore(prev, false, false);
  if (count == 1) return;
  if (base == 10 && first == '0') Fail("leading zeroes are prohibited");
  if (significant > kMaxDigits[which] || value > 0x7FFFFFFFFFFFFFFFull + (negative ? 1u : 0u))
    Fail("'" + Unscored(from) + "' is not representable in 64 bits");
}

// An underscore, passed over (true), where one may stand: after a digit and before one. With
// beforeDigit false it checks that the last was no underscore.
bool Parser::Underscore(char32_t& prev, bool afterDigit, bool beforeDigit) {
  if (cp_ == '_') {
    if (!afterDigit) Fail("underscores may only follow digits");
    prev = cp_;
    AdvanceNotEof();
    return true;
  }
  if (prev == '_' && !beforeDigit) {
    FailIfEof();
    Fail("underscores must be followed by digits");
  }
  return false;
}

// The text from from to the current character, without its underscores.
std::string Parser::Unscored(size_t from) const {
  std::string out;
  for (size_t i = from; i < at_; ++i)
    if (text_[i] != '_') out += text_[i];
  return out;
}

}  // namespace boardfile::toml_parse
