// Code page 437, the PC's character set, as Unicode: what each of the 256 character codes of
// a cell looks like on the text screen, for output to terminals that speak UTF-8.
#pragma once

#include <cstdint>

namespace cp437 {

// The code point that shows the glyph of a character code (0 shows as a blank).
char32_t Cp437ToUnicode(uint8_t code);

// Appends the UTF-8 bytes of a code point to out, returning how many were written (1..4).
int EncodeUtf8(char32_t codePoint, char* out);

}  // namespace cp437
