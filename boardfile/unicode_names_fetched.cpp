// The table of names the web page hands over (unicode_names_fetched.h), read from its text each
// time a fault asks: faults are rare and the table small.
#include "boardfile/unicode_names_fetched.h"

#include <utility>

#include "boardfile/unicode_names.h"

namespace boardfile {

namespace {

std::string gTable;
bool gWanted = false;

}  // namespace

void GiveNamesTable(std::string text) { gTable = std::move(text); }

bool TakeNamesWanted() { return std::exchange(gWanted, false); }

CharacterName NameOf(char32_t codePoint) {
  if (gTable.empty()) {
    gWanted = true;
    return {};
  }
  return NameInTableText(gTable, codePoint);
}

}  // namespace boardfile
