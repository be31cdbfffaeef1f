// MakeWebPage on small templates of the built page's shape: what the served and single-file
// pages hold, and the templates, boards and passwords it refuses with nothing written.
#include "programs/board/make_web.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// The smallest page with each thing the tests look for: a title, a password meta left empty, one
// stylesheet link and two script tags, vga.js ahead of page.js. The ads' own scripts and wasm are
// not mentioned in it, though the single-file page must carry them too.
const std::string kIndex =
    "<!doctype html>\n<head>\n<title>BBS adverts</title>\n"
    "<meta name=\"bannerad-password\" content=\"\">\n"
    "<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n"
    "<script src=\"vga.js\"></script>\n<script src=\"page.js\"></script>\n</body>\n";

std::map<std::string, std::string> Templates() {
  return {{"index.html", kIndex},         {"style.css", "body { margin: 0 }"},
          {"vga.js", "var vga = 1;"},     {"page.js", "start();"},
          {"tunnelad.js", "var t = 1;"},  {"tunnelad.wasm", std::string("\0asm\1", 5)},
          {"bannerad.js", "var b = 1;"},  {"bannerad.wasm", "wasm"}};
}

// Binary, so that bytes compare exactly. A file that cannot be opened reads as an empty string,
// which then fails the comparison with the text expected.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string BoardText() { return Slurp(fs::path(BOARDS_DIR) / "elm-forge.toml"); }

class MakeWebPageTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so the tests of this fixture do not share a folder.
    root_ = fs::temp_directory_path() /
            ("make-web-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left.
    fs::remove_all(root_);
    fs::create_directories(root_ / "templates");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The templates folder must exist already: ofstream creates files, not folders, and would fail
  // here without a word.
  void WriteTemplates(const std::map<std::string, std::string>& files) {
    for (const auto& [name, text] : files) std::ofstream(root_ / "templates" / name) << text;
  }
  bool Make(const std::string& board, const std::string& name, const std::string& password) {
    return board::MakeWebPage(board, name, root_ / "templates", root_ / "out", password, error_);
  }

  fs::path root_;
  std::string error_;
};

TEST_F(MakeWebPageTest, TheServedPageIsTheTemplatesWithTheBoardBesideThemAndItsNameAndPassword) {
  std::map<std::string, std::string> files = Templates();
  // A board.toml among the templates must give way to the board passed in.
  files["board.toml"] = "an older board";
  WriteTemplates(files);
  ASSERT_TRUE(Make(BoardText(), "Fish & <Chips>", "LANTERN")) << error_;
  EXPECT_EQ(Slurp(root_ / "out/board.toml"), BoardText());
  for (const auto& [name, text] : Templates()) {
    // index.html is the one template that changes, so it is checked by its parts below.
    if (name == "index.html") continue;
    EXPECT_EQ(Slurp(root_ / "out" / name), text) << name;
  }
  const std::string index = Slurp(root_ / "out/index.html");
  EXPECT_NE(index.find("<title>Fish &amp; &lt;Chips&gt; adverts</title>"), std::string::npos);
  EXPECT_NE(index.find("<meta name=\"bannerad-password\" content=\"LANTERN\">"), std::string::npos);
}

TEST_F(MakeWebPageTest, TheSingleFilePageCarriesEverythingAndTheBoardBeforeTheScripts) {
  WriteTemplates(Templates());
  ASSERT_TRUE(Make(BoardText(), "Elm", "")) << error_;
  const std::string page = Slurp(root_ / "out" / board::kSingleFilePage);
  // No src= left means that no script is still fetched from a file beside the page.
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("href=\"style.css\""), std::string::npos);
  EXPECT_NE(page.find("<style>\nbody { margin: 0 }\n</style>"), std::string::npos);
  EXPECT_NE(page.find("<title>Elm adverts</title>"), std::string::npos);
  // Base64 of "\0asm\1" and of "wasm", each once.
  EXPECT_NE(page.find("id=\"tunnelad.wasm\">\nAGFzbQE=\n</script>"), std::string::npos);
  // The four bytes of "wasm" show the padding: "was" gives d2Fz, and the lone "m" gives bQ==.
  EXPECT_NE(page.find("id=\"bannerad.wasm\">\nd2FzbQ==\n</script>"), std::string::npos);
  // In the order the scripts look for each other: the board and the ads, vga.js, page.js.
  const size_t board = page.find("id=\"board-file\"");
  // From tunnelad.js, which index.html does not link: its text has to be put in ahead of vga.js.
  const size_t ads = page.find("var t = 1;");
  const size_t vga = page.find("var vga = 1;");
  const size_t start = page.find("start();");
  EXPECT_TRUE(board < ads && ads < vga && vga < start) << page;
}

TEST_F(MakeWebPageTest, WhatItRefusesLeavesNothingWritten) {
  const std::string board = BoardText();
  std::string badBoard = board;
  // 10 is the length of "[bannerad]". The board file must hold that table, or find gives npos and
  // replace throws.
  badBoard.replace(badBoard.find("[bannerad]"), 10, "[banner]");
  // Each row spoils one thing and leaves the rest good, so the error can come only from that.
  // "LANTERNS" is one letter over the 7, and "</SCRIPT>" is in capitals because HTML ends a script
  // element in either case.
  const struct {
    const char* what;
    std::string board;
    std::string password;
    std::map<std::string, std::string> changes;  // an empty text removes the template
    const char* error;
  } cases[] = {
      {"a board the ads refuse", badBoard, "", {}, "board.toml:"},
      {"a password of small letters", board, "lantern", {}, "not 7 capital letters"},
      {"a password too long", board, "LANTERNS", {}, "not 7 capital letters"},
      {"no index.html", board, "", {{"index.html", ""}}, "holds no index.html"},
      {"no title", board, "", {{"index.html", "<meta name=\"bannerad-password\" content=\"\">"}},
       "no <title>"},
      {"a script it cannot find", board, "", {{"vga.js", ""}}, "vga.js: not among the templates"},
      {"no wasm", board, "", {{"bannerad.wasm", ""}}, "bannerad.wasm: not among"},
      {"a script that would end its element", board, "", {{"page.js", "x('</SCRIPT>')"}},
       "page.js: holds </script"},
  };
  for (const auto& c : cases) {
    // SetUp runs once for the whole table, so each case starts its folder afresh; otherwise a
    // template erased for this case would still lie there from the one before.
    fs::remove_all(root_);
    fs::create_directories(root_ / "templates");
    std::map<std::string, std::string> files = Templates();
    for (const auto& [name, text] : c.changes) {
      if (text.empty()) files.erase(name);
      else files[name] = text;
    }
    WriteTemplates(files);
    EXPECT_FALSE(Make(c.board, "Elm", c.password)) << c.what;
    EXPECT_NE(error_.find(c.error), std::string::npos) << c.what << ": " << error_;
    // The out folder went with root_ above, so an index.html found here could only be this call's.
    EXPECT_FALSE(fs::exists(root_ / "out/index.html")) << c.what;
  }
}

}  // namespace
