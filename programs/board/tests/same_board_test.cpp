// board check's warning: when do a file's two ads name different boards or numbers.
#include "programs/board/same_board.h"

#include <gtest/gtest.h>

#include <cstring>

#include "bannerad/content.h"
#include "tunnelad/content.h"

namespace {

tunnelad::Text T(const char* s) { return {s, static_cast<int16_t>(std::strlen(s))}; }

TEST(SameBoard, NamesAndNumbersAreComparedAsACallerReadsThem) {
  const struct {
    const char* title;
    const char* tunnelNumber;
    const char* name;
    const char* number;
    const char* differ;  // what the warning says differs; "" for none
  } cases[] = {
      {"G l o a m w a r d h o l l o w", "  3 1 3 - 5 5 5 - 0 1 3 7", "Gloamwardhollow",
       "313.555.0137", ""},
      {"E l m - F o r g e   B B S", "6 1 2 - 5 5 5 - 0 1 9 9", "ELM-FORGE BBS", "612.555.0199", ""},
      // One holds the other: the title without "BBS", a short title of a long name.
      {"GLOAMWARD", "313 555 0137", "Gloamwardhollow BBS", "313.555.0137", ""},
      {"Mailbox Br\x81hl", "0221/5550123", "Mailbox Zum Br\x81hl K\x94ln", "+49.221.555.0123",
       "boards and numbers"},
      {"E l m - F o r g e   B B S", "  6 1 2 - E L M S ", "Gloamwardhollow", "313.555.0137",
       "boards and numbers"},
      {"Gloamwardhollow", "313-555-0138", "Gloamwardhollow", "313.555.0137", "numbers"},
      {"Brass Kettle", "313-555-0137", "Gloamwardhollow", "313.555.0137", "boards"},
      // No title at all names no board.
      {"", "313-555-0137", "Gloamwardhollow", "313.555.0137", "boards"},
  };
  for (const auto& c : cases) {
    tunnelad::TunnelBoard tunnel = tunnelad::kBuiltInBoard;
    tunnel.title = T(c.title);
    tunnel.number = T(c.tunnelNumber);
    bannerad::BannerBoard banner = bannerad::kBuiltInBoard;
    banner.name = c.name;
    banner.dialInNumber = c.number;
    const std::string said = board::DifferentBoards(tunnel, banner);
    if (*c.differ == '\0') {
      EXPECT_EQ(said, "") << c.title;
    } else {
      EXPECT_EQ(said.find(std::string("the two ads name different ") + c.differ + ":"), 0u)
          << c.title << ": " << said;
    }
  }
}

}  // namespace
