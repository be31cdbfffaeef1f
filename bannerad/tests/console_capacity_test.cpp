// The console built at the capacity of a DOS build (80 x 50, set by the build of this test):
// a larger screen found at start is clamped to it, and wrap and scroll work at its edges.
#include <gtest/gtest.h>

#include <string>

#include "bannerad/console.h"
#include "bannerad/host.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "bannerad/tests/screen.h"

using namespace bannerad;

namespace {

static_assert(kMaxColumns == 80 && kMaxRows == 50, "built with the DOS capacity");

TEST(ConsoleCapacity, ClampsALargerStartScreenAndScrollsAtItsLastRow) {
  struct Case {
    StartScreen start;
    int width, height;
  };
  const Case cases[] = {{{132, 60, 0x07}, 80, 50},
                        {{255, 255, 0x07}, 80, 50},
                        {{80, 50, 0x07}, 80, 50},
                        {{40, 60, 0x07}, 40, 50}};
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.start.width) + "x" + std::to_string(c.start.height);
    HeadlessHost host(c.start);
    ConsoleStart(host);
    ASSERT_EQ(ScreenWidth(), c.width) << name;
    ASSERT_EQ(ScreenHeight(), c.height) << name;
    MoveCursor(static_cast<uint8_t>(c.width + 1), 1);
    EXPECT_EQ(CursorColumn(), 1) << name;
    MoveCursor(1, static_cast<uint8_t>(c.height));
    WriteText("top", 3);
    // A full last row wraps at once and scrolls: the text moves up one row.
    const std::string line(static_cast<size_t>(c.width) - 3, 'x');
    WriteText(line.data(), static_cast<uint8_t>(line.size()));
    EXPECT_EQ(RowText(c.height - 1, 1, 4), "topx") << name;
    EXPECT_EQ(RowText(c.height, 1, c.width), std::string(static_cast<size_t>(c.width), ' '))
        << name;
    EXPECT_EQ(CursorRow(), c.height) << name;
  }
}

}  // namespace
