// Texts of code page 437 as the board tool writes them into board files and C++ sources.
#pragma once

#include <string>
#include <string_view>

namespace boardfile {

// A text of code page 437 as UTF-8, for writing board files and sources.
std::string Cp437ToUtf8(std::string_view text);

// A text of code page 437 as a TOML basic string, quotes included: UTF-8, with '"' and '\'
// escaped.
std::string TomlString(std::string_view text);
// A text of code page 437 as a C++ string literal, quotes included: printable ASCII as it is,
// every other byte as an octal escape, which never runs on into the next character.
std::string CppString(std::string_view text);

}  // namespace boardfile
