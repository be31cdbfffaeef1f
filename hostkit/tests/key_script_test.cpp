// The scripted keys of a capture or a page: PASS:KEY items, in the order they are to be typed.
#include "hostkit/key_script.h"

#include <gtest/gtest.h>

namespace hostkit {

namespace {

TEST(KeyScript, ParsesKeysInPassOrderKeepingTheListsOrderWithinAPass) {
  std::vector<ScriptedKey> keys;
  std::string message;
  // Pass 3 comes first in the text but last in keys, while down stays ahead of left and Right
  // within pass 2, so ordering by pass must be stable. Names are taken in any letter case: esc,
  // Up, DOWN.
  ASSERT_TRUE(ParseKeyScript("3:esc,1:Up,3:+,2:DOWN,1:a,2:left,2:Right", 5, keys, message))
      << message;
  const ScriptedKey expected[] = {
      {1, ScanKey(kScanUp)},   {1, CharKey('a')},        {2, ScanKey(kScanDown)},
      {2, ScanKey(kScanLeft)}, {2, ScanKey(kScanRight)}, {3, CharKey(kKeyEsc)},
      {3, CharKey('+')},
  };
  // A wrong count ends the test here, as the loop indexes both lists by the size of keys.
  ASSERT_EQ(keys.size(), std::size(expected));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].pass, expected[i].pass) << i;
    EXPECT_TRUE(keys[i].key == expected[i].key) << i;
  }
}

TEST(KeyScript, NamesTheFirstBadItem) {
  const struct {
    const char* list;
    const char* message;
  } cases[] = {
      {"1:Up,2", "is not PASS:KEY"},
      {"0:Up", "the pass is not a whole number from 1 to 5"},
      {"6:Up", "the pass is not a whole number from 1 to 5"},
      {"1:Home", "unknown key"},
      {"1:ab", "unknown key"},
      {"1:", "unknown key"},
      {"", "is not PASS:KEY"},
      {"1:Up,", "is not PASS:KEY"},
  };
  // With 5 as the last pass, 0 and 6 fall just outside; a trailing comma leaves an empty item,
  // refused like an empty list.
  for (const auto& c : cases) {
    std::vector<ScriptedKey> keys;
    std::string message;
    EXPECT_FALSE(ParseKeyScript(c.list, 5, keys, message)) << c.list;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.list << ": " << message;
  }
}

}  // namespace

}  // namespace hostkit
