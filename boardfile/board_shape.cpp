#include "boardfile/board_shape.h"

#include <vector>

namespace boardfile {
namespace {

class ShapeScan {
 public:
  explicit ShapeScan(std::string_view text) : text_(text) {}

  std::optional<ShapeFault> Run() {
    bool expectKey = true;
    while (at_ < text_.size() && !fault_) {
      const char c = text_[at_];
      if (c == ' ' || c == '\t' || c == '\r') {
        Step();
      } else if (c == '\n') {
        Step();
        if (open_.empty()) expectKey = true;
      } else if (c == '#') {
        while (at_ < text_.size() && text_[at_] != '\n') Step();
      } else if (expectKey && open_.empty() && c == '[') {
        TableHeader();
        expectKey = false;
      } else if (expectKey && c != '}') {
        Key();
        expectKey = false;
      } else if (c == '"' || c == '\'') {
        String();
      } else if (c == '[' || c == '{') {
        if (static_cast<int>(open_.size()) == kMaxNestingDepth) {
          start_ = place_;
          Fail("lists and tables nested more than " + std::to_string(kMaxNestingDepth) +
               " deep; a board file needs two");
          break;
        }
        open_.push_back(c);
        Step();
        expectKey = c == '{';
      } else if (c == ']' || c == '}') {
        if (!open_.empty()) open_.pop_back();
        Step();
      } else if (c == ',') {
        Step();
        expectKey = !open_.empty() && open_.back() == '{';
      } else {
        Step();
      }
    }
    return fault_;
  }

 private:
  // One byte on, counting lines and columns as the parser does: a UTF-8 character is one
  // column, whatever its length.
  void Step() {
    const unsigned char c = static_cast<unsigned char>(text_[at_++]);
    if (c == '\n') {
      ++place_.line;
      place_.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++place_.column;
    }
  }

  bool At(std::string_view s) const { return text_.substr(at_, s.size()) == s; }

  void Fail(std::string message) { fault_ = ShapeFault{start_, std::move(message)}; }

  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) Step();
  }

  // A string of any of TOML's four kinds, from its opening quote to past its closing one (or
  // to the end of its line or file, when it is not closed: the parser says what is wrong).
  void String() {
    const char quote = text_[at_];
    const bool basic = quote == '"';
    const std::string_view triple = basic ? "\"\"\"" : "'''";
    if (At(triple)) {
      for (int i = 0; i < 3; ++i) Step();
      while (at_ < text_.size() && !At(triple)) {
        if (basic && text_[at_] == '\\' && at_ + 1 < text_.size()) Step();
        Step();
      }
      for (int i = 0; i < 3 && at_ < text_.size(); ++i) Step();
      return;
    }
    Step();
    while (at_ < text_.size() && text_[at_] != quote && text_[at_] != '\n') {
      if (basic && text_[at_] == '\\' && at_ + 1 < text_.size() && text_[at_ + 1] != '\n') Step();
      Step();
    }
    if (at_ < text_.size() && text_[at_] == quote) Step();
  }

  // A dotted key, its parts bare or quoted; stops before whatever follows it.
  void Key() {
    start_ = place_;
    int parts = 0;
    while (at_ < text_.size()) {
      SkipBlanks();
      if (at_ >= text_.size()) break;
      const char c = text_[at_];
      if (c == '"' || c == '\'') {
        String();
      } else {
        const size_t from = at_;
        while (at_ < text_.size() && IsBare(text_[at_])) Step();
        if (at_ == from) break;
      }
      if (++parts > kMaxKeyParts) {
        Fail("a key of more than " + std::to_string(kMaxKeyParts) +
             " parts; a board file's keys have one or two");
        return;
      }
      SkipBlanks();
      if (at_ >= text_.size() || text_[at_] != '.') break;
      Step();
    }
  }

  void TableHeader() {
    Step();
    if (at_ < text_.size() && text_[at_] == '[') Step();
    Key();
  }

  static bool IsBare(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-';
  }

  std::string_view text_;
  size_t at_ = 0;
  FilePlace place_;
  FilePlace start_;
  std::vector<char> open_;
  std::optional<ShapeFault> fault_;
};

}  // namespace

std::optional<ShapeFault> FindShapeFault(std::string_view text) { return ShapeScan(text).Run(); }

}  // namespace boardfile
