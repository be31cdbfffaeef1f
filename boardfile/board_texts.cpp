// Texts of code page 437 as the board tool writes them (board_texts.h).
#include "boardfile/board_texts.h"

#include <cstdint>
#include <cstdio>

#include "cp437/cp437.h"

namespace boardfile {

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  char bytes[4];
  for (const char c : text)
    out.append(bytes, static_cast<size_t>(cp437::EncodeUtf8(
                          cp437::Cp437ToUnicode(static_cast<uint8_t>(c)), bytes)));
  return out;
}

std::string TomlString(std::string_view text) {
  std::string out = "\"";
  for (const char c : Cp437ToUtf8(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string CppString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", code);
      out += escape;
    }
  }
  return out + "\"";
}

}  // namespace boardfile
