// The Windows programs as the board tool fills and zips them: a program far larger than a DOS
// one is filled when its name says .exe, and BBSADS-WIN.ZIP holds both filled, beside the texts.
#include "programs/board/windows_programs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bannerad/board_block.h"
#include "bannerad/board_file/banner_board_file.h"
#include "programs/board/dos_programs.h"
#include "tunnelad/board_block.h"
#include "tunnelad/board_file/tunnel_board_file.h"

namespace {

namespace fs = std::filesystem;

// A program of size bytes that ends with a block of kind holding payload.
std::string Program(size_t size, char kind, uint16_t capacity, const std::string& payload) {
  // The header's bytes are reserved as zeros and the payload appended first, so WriteBlockHeader
  // can fill them in place with the payload's length known.
  std::string block(boardfile::kBlockHeaderBytes, '\0');
  block += payload;
  boardfile::WriteBlockHeader(reinterpret_cast<uint8_t*>(block.data()), kind, capacity,
                              static_cast<uint16_t>(payload.size()));
  // The filler brings the whole to exactly size bytes: 2 for "MZ", then size - 2 - block.size(),
  // then the block as the very last bytes. The subtraction is unsigned, so size must be at least
  // block.size() + 2.
  return "MZ" + std::string(size - 2 - block.size(), 'x') + block;
}

// Runs command through the shell and returns what it printed, with standard error folded into
// standard output so that a test sees messages and data as one string.
std::string Shell(const std::string& command, int& status) {
  std::FILE* run = ::popen((command + " 2>&1").c_str(), "r");
  std::string said;
  char buffer[4096];
  // Reads to the end before pclose, so a command that prints more than a pipe holds can finish.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, run)) > 0;) said.append(buffer, n);
  // pclose gives a wait status, not the exit code itself, hence WEXITSTATUS.
  status = WEXITSTATUS(::pclose(run));
  return said;
}

// A file that cannot be opened reads as an empty string, which then fails the caller's comparison.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder that lasts as long as its object, removed also when an ASSERT leaves the test
// early. The process id keeps test processes running at the same time apart.
struct OwnFolder {
  fs::path path = fs::temp_directory_path() / ("windows-programs-" + std::to_string(getpid()));
  OwnFolder() { fs::create_directories(path); }
  ~OwnFolder() { fs::remove_all(path); }
};

// Gives the tool the same 200000 bytes under three names, so only the name can account for the
// different outcomes: both spellings of .exe are filled, and .COM is held to 65280 bytes.
TEST(WindowsPrograms, FillTakesAProgramLargerThanDosAllowsByItsName) {
  const OwnFolder own;
  const std::string program =
      Program(200000, boardfile::kBannerBlockKind, bannerad::kBannerBlockCapacity, "built-in");
  const auto banner = bannerad::LoadBannerBoard(OWN_BOARD);
  const struct {
    const char* name;
    int status;
    const char* said;  // after the path
  } cases[] = {
      {"bannerad.exe", 0, ""},
      {"BANNERAD.EXE", 0, ""},
      {"BANNERAD.COM", 2, ": is larger than a DOS program can be (65280 bytes)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = own.path / c.name;
    // The temporary stream closes at the end of this statement, so the tool finds the file
    // complete.
    std::ofstream(path, std::ios::binary) << program;
    int status = 0;
    const std::string said =
        Shell(std::string(BOARD_TOOL) + " fill " + OWN_BOARD + " " + path.string(), status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(said, c.status == 0 ? "" : "board: " + path.string() + c.said);
    if (c.status != 0) continue;
    std::string filled, error;
    // The expected bytes come from filling the same program in this process. The tunnel payload is
    // empty because this program ends with a banner block.
    ASSERT_TRUE(board::FillProgram(program, "", board::BannerPayload(banner->Board(), nullptr),
                                   filled, error))
        << error;
    EXPECT_EQ(Read(path), filled);
  }
}

TEST(WindowsPrograms, TheZipHoldsBothProgramsFilledAndTheTextsAsTheyAre) {
  const OwnFolder own;
  const fs::path templates = own.path / "windows";
  fs::create_directories(templates / "LICENSES");
  // Both programs are larger than the 65280 bytes of the DOS limit, so the zip can only be made
  // when the Windows limit is applied to them.
  const std::string tunnelad =
      Program(100000, boardfile::kTunnelBlockKind, tunnelad::kTunnelBlockCapacity, "t");
  const std::string bannerad =
      Program(90000, boardfile::kBannerBlockKind, bannerad::kBannerBlockCapacity, "b");
  std::ofstream(templates / "tunnelad.exe", std::ios::binary) << tunnelad;
  std::ofstream(templates / "bannerad.exe", std::ios::binary) << bannerad;
  const char* texts[] = {"README.TXT", "NOTICE.TXT", "LICENSES/CC-BY-SA-4.0.TXT",
                         "LICENSES/LIBTELNET.TXT", "LICENSES/MINGW-W64.TXT"};
  for (const char* text : texts)
    std::ofstream(templates / text, std::ios::binary) << "the text of " << text << "\r\n";

  const auto tunnel = tunnelad::LoadTunnelBoard(OWN_BOARD);
  const auto banner = bannerad::LoadBannerBoard(OWN_BOARD);
  std::string zip, error;
  ASSERT_TRUE(board::WindowsZip(templates.string(), tunnel->Board(), banner->Board(), "LANTERN",
                                zip, error))
      << error;
  std::ofstream(own.path / "BBSADS-WIN.ZIP", std::ios::binary) << zip;
  const std::string zipPath = (own.path / "BBSADS-WIN.ZIP").string();
  int status = 0;
  // The list has one name a line in the archive's order, so this checks the order as well as the
  // names.
  EXPECT_EQ(Shell("unzip -Z1 " + zipPath, status),
            "tunnelad.exe\nbannerad.exe\nREADME.TXT\nNOTICE.TXT\nLICENSES/CC-BY-SA-4.0.TXT\n"
            "LICENSES/LIBTELNET.TXT\nLICENSES/MINGW-W64.TXT\n");
  const std::string tunnelPayload = board::TunnelPayload(tunnel->Board());
  const std::string bannerPayload = board::BannerPayload(banner->Board(), "LANTERN");
  std::string filledTunnel, filledBanner;
  // Both payloads go to each program, as WindowsZip passes them, and the password must be the same
  // "LANTERN" for the bytes to match.
  ASSERT_TRUE(board::FillProgram(tunnelad, tunnelPayload, bannerPayload, filledTunnel, error));
  ASSERT_TRUE(board::FillProgram(bannerad, tunnelPayload, bannerPayload, filledBanner, error));
  // With -p unzip writes just the file's data, and as Shell also catches standard error, a warning
  // about the archive would break the equality too.
  EXPECT_EQ(Shell("unzip -p " + zipPath + " tunnelad.exe", status), filledTunnel);
  EXPECT_EQ(Shell("unzip -p " + zipPath + " bannerad.exe", status), filledBanner);
  for (const char* text : texts)
    EXPECT_EQ(Shell("unzip -p " + zipPath + " " + text, status),
              std::string("the text of ") + text + "\r\n");

  // A template missing is named, and nothing is made of it.
  fs::remove(templates / "bannerad.exe");
  // The first entry, tunnelad.exe, is still there and gets filled; the second one ends the call.
  EXPECT_FALSE(
      board::WindowsZip(templates.string(), tunnel->Board(), banner->Board(), nullptr, zip, error));
  EXPECT_EQ(error,
            (templates / "bannerad.exe").string() + ": cannot be read: No such file or directory");
}

}  // namespace
