// The web page's source of the names: no names, and a word that it wants them, until the table's
// text is handed over; from then on every entry as the compiled table has it. The words of
// unicode_names_test.cpp run on this source too, with the table handed over first.
#include "boardfile/unicode_names_fetched.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "boardfile/unicode_names.h"

namespace boardfile {
namespace {

struct ForeignCharacter {
  char32_t codePoint;
  const char* name;
  const char* lookalike;
};
constexpr ForeignCharacter kCompiled[] = {
#include "boardfile/unicode_names.inc"
};

std::string TableText() {
  std::ifstream in(UNICODE_NAMES_INC, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Before any test: the page has fetched the table. The first test below sees the state before.
class HandedOver : public testing::Environment {
 public:
  void SetUp() override {
    EXPECT_EQ(NotInCodePage437(0x2014), "U+2014 is not a character of code page 437");
    EXPECT_TRUE(TakeNamesWanted());
    EXPECT_FALSE(TakeNamesWanted());
    // A character of a script named without the table still wants it: the page cannot tell.
    NotInCodePage437(0x0416);
    EXPECT_TRUE(TakeNamesWanted());
    const std::string table = TableText();
    ASSERT_FALSE(table.empty()) << UNICODE_NAMES_INC;
    GiveNamesTable(table);
  }
};
const testing::Environment* const kHandedOver = testing::AddGlobalTestEnvironment(new HandedOver);

TEST(FetchedNames, EveryEntryAsTheCompiledTableHasIt) {
  for (const ForeignCharacter& c : kCompiled) {
    const CharacterName found = NameOf(c.codePoint);
    EXPECT_EQ(found.name, c.name);
    EXPECT_EQ(found.lookalike, c.lookalike != nullptr ? c.lookalike : "") << c.name;
  }
  EXPECT_FALSE(TakeNamesWanted());
}

TEST(FetchedNames, CodePointsBetweenAndBeyondTheEntriesAreUnknown) {
  // Characters code page 437 has, a code whose digits begin an entry's (20AC), and beyond.
  for (const char32_t cp : {0x00A5u, 0x0020u, 0x020Au, 0x2Au, 0x1F600u, 0x10FFFFu})
    EXPECT_EQ(NameOf(cp).name, "") << std::hex << static_cast<uint32_t>(cp);
}

TEST(FetchedNames, ATableTextOfOtherLinesOrCutShortNamesWhatItCan) {
  const struct {
    const char* table;
    const char* name;
    const char* lookalike;
  } cases[] = {
      {"// {0x2014, \"NOT AN ENTRY\", nullptr},\n{0x2014, \"EM DASH\", \"'-'\"},\n", "EM DASH",
       "'-'"},
      {"{0x2014, \"EM DASH\", nullptr}", "EM DASH", ""},
      {"{0x2014, \"EM DA", "EM DA", ""},
      {"{0x2014,", "", ""},
      {"{0x2014, \"A \\\\ B\", \"\\\"'\\\"\"},", "A \\ B", "\"'\""},
  };
  for (const auto& c : cases) {
    const CharacterName found = NameInTableText(c.table, 0x2014);
    EXPECT_EQ(found.name, c.name) << c.table;
    EXPECT_EQ(found.lookalike, c.lookalike) << c.table;
  }
}

}  // namespace
}  // namespace boardfile
