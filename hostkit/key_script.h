// The keys a scripted run presses (a capture's --keys, a page's keys=): PASS:KEY items
// separated by commas, KEY a named key or one printable character. Passes are counted from 1,
// and the keys of one pass are typed in the order the list gives them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/key_string.h"

namespace hostkit {

struct ScriptedKey {
  uint32_t pass;
  KeyString key;
};

// Appends the keys of list to keys in the order they are to be pushed, each on a pass from 1
// to passes; false with what is wrong with the first bad item.
bool ParseKeyScript(std::string_view list, uint32_t passes, std::vector<ScriptedKey>& keys,
                    std::string& message);

}  // namespace hostkit
