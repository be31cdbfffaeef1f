#include "hostkit/key_script.h"

#include <algorithm>

#include "cli/arguments.h"

namespace hostkit {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

bool ParseKeyName(std::string_view name, KeyString& key) {
  struct Named {
    const char* name;
    KeyString key;
  };
  static constexpr Named kNamed[] = {
      {"Esc", CharKey(kKeyEsc)},    {"Up", ScanKey(kScanUp)},       {"Down", ScanKey(kScanDown)},
      {"Left", ScanKey(kScanLeft)}, {"Right", ScanKey(kScanRight)},
  };
  for (const Named& named : kNamed) {
    if (EqualsIgnoringCase(name, named.name)) {
      key = named.key;
      return true;
    }
  }
  if (name.size() == 1 && name[0] >= 0x20 && name[0] <= 0x7e) {
    key = CharKey(static_cast<uint8_t>(name[0]));
    return true;
  }
  return false;
}

}  // namespace

bool ParseKeyScript(std::string_view list, uint32_t passes, std::vector<ScriptedKey>& keys,
                    std::string& message) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string_view item = list.substr(start, comma - start);
    const size_t colon = item.find(':');
    if (colon == std::string_view::npos) {
      message = cli::Quoted(item) + " is not PASS:KEY";
      return false;
    }
    ScriptedKey scripted;
    const std::optional<uint32_t> pass = cli::ParseWholeNumber(item.substr(0, colon), 1, passes);
    if (!pass) {
      message = cli::Quoted(item) + ": the pass is not a whole number from 1 to " +
                std::to_string(passes);
      return false;
    }
    scripted.pass = *pass;
    if (!ParseKeyName(item.substr(colon + 1), scripted.key)) {
      message = cli::Quoted(item) +
                ": unknown key (Esc, Up, Down, Left, Right or one printable character)";
      return false;
    }
    // In order of passes, and within a pass in the list's order, the typing order. Put in
    // place as it comes, where a list written in pass order costs no more than appending: a
    // stable sort's merge code would weigh more in the web page's module than the whole parser.
    keys.insert(std::upper_bound(keys.begin(), keys.end(), scripted.pass,
                                 [](uint32_t p, const ScriptedKey& k) { return p < k.pass; }),
                scripted);
    start = comma + 1;
  }
  return true;
}

}  // namespace hostkit
