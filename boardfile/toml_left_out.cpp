// The web page's floats, dates and times (left_out_values.h): each is a fault that only the
// whole parser words, so the reading stops at its first character and says so.
#include <utility>

#include "boardfile/left_out_values.h"
#include "boardfile/toml_parser.h"

namespace boardfile {

namespace {

bool gWanted = false;

}  // namespace

bool TakeWholeParserWanted() { return std::exchange(gWanted, false); }

namespace toml_parse {

void Parser::LeftOut() {
  gWanted = true;
  Fail("read by the whole parser");
}

void Parser::HexFloat() { LeftOut(); }
void Parser::Float() { LeftOut(); }
void Parser::Date(bool) { LeftOut(); }
void Parser::Time(bool) { LeftOut(); }
void Parser::DateTime() { LeftOut(); }

}  // namespace toml_parse
}  // namespace boardfile
