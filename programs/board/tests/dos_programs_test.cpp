// The DOS programs as the board tool takes them: a program filled with a board keeps all but
// its block, one it cannot fill is named in one line and none is changed, only a file DOS
// could load is read, and the zip's texts name the board within the file area's bounds.
#include "programs/board/dos_programs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bannerad/board_block.h"
#include "bannerad/content.h"
#include "programs/board/tests/block_bytes.h"
#include "tunnelad/content.h"

namespace {

// A folder of this test's own, so that two trees' tests at once never share a file; removed
// with what it holds at the test's end.
struct OwnFolder {
  const std::string path =
      ::testing::TempDir() + "dos_programs_test." + std::to_string(::getpid()) + "/";
  OwnFolder() { std::filesystem::create_directories(path); }
  ~OwnFolder() { std::filesystem::remove_all(path); }
};
TEST(BoardBlock, FillingReplacesTheLastBlockAndKeepsTheProgram) {
  const std::string code = "\xE9\x10\x00 code and data";
  const std::string tunnel = board::TunnelPayload(tunnelad::kBuiltInBoard);
  const std::string banner = board::BannerPayload(bannerad::kBuiltInBoard, "LANTERN");
  const std::string program =
      code + Block(boardfile::kBannerBlockKind, bannerad::kBannerBlockCapacity, "ab");
  std::string filled, error;
  ASSERT_TRUE(board::FillProgram(program, tunnel, banner, filled, error)) << error;
  EXPECT_EQ(filled,
            code + Block(boardfile::kBannerBlockKind, bannerad::kBannerBlockCapacity, banner));
  // Filled again, it stays what it is.
  std::string again;
  ASSERT_TRUE(board::FillProgram(filled, tunnel, banner, again, error)) << error;
  EXPECT_EQ(again, filled);

  const struct {
    std::string program;
    const char* said;
  } refused[] = {
      {code, "holds no board block"},
      {program + "x", "has a board block that is not the end of the file"},
      {code + Block(boardfile::kTunnelBlockKind, 10, "ab"),
       "has room for a board of 10 bytes, and this one has"},
      {code + Block('Q', 100, "ab"), "holds a board block of no ad"},
      // The program reads the block its link placed, which the tool cannot tell from another.
      {code + Block(boardfile::kTunnelBlockKind, 9000, "cd") + program, "holds two board blocks"},
      {program.substr(0, program.size() - 1), "is cut short inside its board block"},
      {program.substr(0, code.size() + 8), "is cut short inside its board block"},
      {program.substr(0, code.size() - 2), "holds no board block"},
      {program.substr(0, program.size() - 1) + "c", "has a damaged board block"},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(board::FillProgram(r.program, tunnel, banner, filled, error)) << r.said;
    EXPECT_EQ(error.rfind(r.said, 0), 0u) << error;
  }
}

// What board fill reads as a program: a regular file of at most 64 KiB less DOS's prefix, read
// to one byte past that at most, so that /dev/zero or a FIFO never holds the tool.
TEST(ReadProgram, TakesOnlyARegularFileThatDosCanLoad) {
  const OwnFolder own;
  const std::string& folder = own.path;
  const auto file = [&](const char* name, size_t bytes) {
    const std::string path = folder + name;
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'p');
    return path;
  };
  const std::string fifo = folder + "program.fifo";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* said;  // null: read whole
  } cases[] = {
      {file("largest.com", board::kMaxProgramBytes), nullptr},
      {file("empty.com", 0), nullptr},
      {file("larger.com", board::kMaxProgramBytes + 1),
       "is larger than a DOS program can be (65280 bytes)"},
      {folder + "none.com", "cannot be read: No such file or directory"},
      {"/dev/zero", "is not a regular file"},
      {fifo, "is not a regular file"},
      {folder, "is not a regular file"},
  };
  for (const auto& c : cases) {
    std::string bytes = "before", error;
    const bool read = board::ReadProgram(c.path, bytes, error);
    EXPECT_EQ(read, c.said == nullptr) << c.path;
    if (c.said == nullptr) {
      struct stat status;
      ASSERT_EQ(::stat(c.path.c_str(), &status), 0);
      EXPECT_EQ(bytes.size(), static_cast<size_t>(status.st_size)) << c.path;
    } else {
      EXPECT_EQ(error, c.said) << c.path;
      EXPECT_TRUE(bytes.empty()) << c.path;
    }
  }
  ::unlink(fifo.c_str());
}

// board fill names a program it cannot take in one line, ends with status 2, and fills no
// program given, not even those before it.
TEST(BoardFill, RefusesAProgramItCannotReadInOneLine) {
  const OwnFolder own;
  const std::string& folder = own.path;
  const std::string good = folder + "GOOD.COM";
  const std::string template_ = "\xE9\x10\x00 code" + Block(boardfile::kBannerBlockKind,
                                                            bannerad::kBannerBlockCapacity, "ab");
  const struct {
    std::string program;
    std::string said;
  } cases[] = {
      {"/dev/zero", "board: /dev/zero: is not a regular file"},
      {folder + "NONE.COM",
       "board: " + folder + "NONE.COM: cannot be read: No such file or directory"},
  };
  for (const auto& c : cases) {
    std::ofstream(good, std::ios::binary) << template_;
    // Bounded, so that a tool that reads /dev/zero to its end fails here rather than hangs.
    const std::string command = "timeout 5 " + std::string(BOARD_TOOL) + " fill " + OWN_BOARD +
                                " " + good + " " + c.program + " 2>&1";
    std::FILE* run = ::popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string said;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, run)) > 0;) said.append(buffer, n);
    const int status = ::pclose(run);
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.program;
    EXPECT_EQ(said, c.said + "\n");
    std::ifstream in(good, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), template_) << c.program;
  }
}

TEST(DosTexts, TemplatesNameTheBoardAndKeepToTheFileArea) {
  EXPECT_EQ(
      board::FillText("@NAME@ at @NUMBER@\n@UNDERLINE@\n\n@NAME@!\n", "Lantern", "204-794-6095"),
      "Lantern at 204-794-6095\r\n=======================\r\n\r\nLantern!\r\n");
  EXPECT_EQ(board::DialNumber(bannerad::kBuiltInBoard), "313-555-0137");
  const std::string line45(45, 'x');
  EXPECT_TRUE(board::FitsFileArea(line45 + "\r\n"));
  EXPECT_FALSE(board::FitsFileArea(line45 + "x\r\n"));
  std::string ten, eleven;
  for (int i = 0; i < 10; ++i) ten += "line\r\n";
  eleven = ten + "line\r\n";
  EXPECT_TRUE(board::FitsFileArea(ten));
  EXPECT_FALSE(board::FitsFileArea(eleven));
  EXPECT_FALSE(board::FitsFileArea("no line end"));
}

}  // namespace
