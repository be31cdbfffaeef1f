// The table of character names as the web page's ads have it: none until the page hands over
// the text of unicode_names.inc. A fault that quotes a character before then says so, and the
// page fetches the table and reads the board again, so that its one line is the programs'.
#pragma once

#include <cstdint>
#include <string>

#include "boardfile/left_out_values.h"

namespace boardfile {

// The table's text, in the form of unicode_names.inc; names come from it from now on.
void GiveNamesTable(std::string text);

// Whether a character went unnamed for want of the table since the last call.
bool TakeNamesWanted();

// What a web host answers the page for a board file it was handed, taken or not: 0 taken, 1 a
// fault, 2 a fault that quoted a character without the table (the page is to hand the table
// over and the file again, for the programs' one line), 3 a value that only the whole parser
// reads (left_out_values.h: the page is to read the file again with the module that has it).
inline uint32_t BoardAnswer(bool taken) {
  const bool names = TakeNamesWanted();
  const bool whole = TakeWholeParserWanted();
  return taken ? 0 : whole ? 3 : names ? 2 : 1;
}

}  // namespace boardfile
