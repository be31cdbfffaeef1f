// The TOML a board file is written in, parsed into a tree of values that each know where they
// start in the file. It is the whole of TOML's syntax (all four kinds of string, tables, arrays
// of tables, inline tables, dotted keys), but numbers, dates and times are only checked and
// kept as text: no board key takes one, so they are never converted, and the reader needs no
// stream, locale or floating-point library, which keeps the web page's code small. A fault is
// the line the board tool has printed for it since board files were first read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boardfile/board_file.h"

namespace boardfile {

struct TomlNode {
  enum class Kind : uint8_t {
    kString,
    kBoolean,
    kInteger,
    kFloat,
    kDate,
    kTime,
    kDateTime,
    kArray,
    kTable
  };
  // How a table or array came to be, which decides what may later add to it or define it.
  enum class Origin : uint8_t { kValue, kImplicit, kHeader, kDotted, kArrayOfTables };

  Kind kind = Kind::kTable;
  Origin origin = Origin::kValue;
  FilePlace place;
  std::string text;               // a string's value, UTF-8; a number's or date's own text
  bool flag = false;              // a boolean's value
  std::vector<TomlNode> items;    // an array's items; a table's values, in the file's order
  std::vector<std::string> keys;  // a table's keys, one an item

  bool IsTable() const { return kind == Kind::kTable; }
  bool IsArray() const { return kind == Kind::kArray; }
  bool IsString() const { return kind == Kind::kString; }
  bool IsBoolean() const { return kind == Kind::kBoolean; }
  // A table's value of key, or null.
  const TomlNode* Find(std::string_view key) const;
  TomlNode* Find(std::string_view key);
};

// Where the text stops being TOML, and why, in the words the board tool prints.
struct TomlFault {
  FilePlace place;
  std::string message;
};

// Parses text into root (a table); the first fault, or nothing. Nesting is bounded by the
// caller (board_shape.h) before this runs, as it follows brackets by recursion.
std::optional<TomlFault> ParseToml(std::string_view text, TomlNode& root);

}  // namespace boardfile
