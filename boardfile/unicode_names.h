// The characters of a board file that code page 437 lacks, named for the sysop: the code
// point, its Unicode name where the table knows it (unicode_names.inc: the Latin letters and
// punctuation, currency and letterlike signs, arrows, box drawing, blocks and shapes), and the
// character of code page 437 that looks like it, where one does. The words are printable ASCII
// only, so that they can stand in a fault's one line.
#pragma once

#include <string>

namespace boardfile {

// "U+0041", "U+1F600": at least four capital hexadecimal digits.
std::string CodePointName(char32_t codePoint);

// "U+2014 EM DASH is not a character of code page 437; '-' looks like it", or for a character
// the table lacks, "U+1F600 is not a character of code page 437".
std::string NotInCodePage437(char32_t codePoint);

}  // namespace boardfile
