// The web page's ads read board files without the TOML parser's floats, dates and times, which
// no key of a board takes: a value of those kinds ends the reading as a fault whose words only
// the whole parser has, and the page reads the file again with the module that has it. The
// programs, the maker page and those modules link the whole parser (toml_floats.cpp,
// toml_dates.cpp); the page's ads link toml_left_out.cpp in its place.
#pragma once

namespace boardfile {

// Whether a value needed the whole parser since the last call (always false with it).
bool TakeWholeParserWanted();

}  // namespace boardfile
