// Both ads in one program: both cores and both headless hosts linked together, each ad's board
// header included beside the other's, and the two run side by side, step for step. Each screen
// must come out byte for byte as its own capture tool writes it from a process of its own, so
// that no state, name or definition of one ad reaches the other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bannerad/bannerad.h"
#include "bannerad/board.h"
#include "bannerad/host.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "tunnelad/board.h"
#include "tunnelad/host.h"
#include "tunnelad/hosts/headless/headless_host.h"
#include "tunnelad/tunnelad.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a capture tool writes with these arguments and one output option, from its own process.
std::vector<uint8_t> Captured(const char* tool, const std::string& arguments, const char* output) {
  const fs::path file = fs::temp_directory_path() / ("both-ads-" + std::to_string(getpid()));
  const std::string command =
      std::string(tool) + " " + arguments + " " + output + " " + file.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<uint8_t> bytes = Slurp(file);
  fs::remove(file);
  return bytes;
}

// Both board types, by their full names, in one translation unit.
static_assert(sizeof(tunnelad::TunnelBoard) > 0 && sizeof(bannerad::BannerBoard) > 0);

tunnelad::TunnelAd gTunnel;
bannerad::BannerAd gBanner;

TEST(BothAds, RunSideBySideInOneProgramAsEachRunsAlone) {
  constexpr uint32_t kSteps = 240;
  tunnelad::HeadlessHost tunnelHost;
  bannerad::HeadlessHost bannerHost;
  ASSERT_TRUE(tunnelad::StartTunnelAd(gTunnel, tunnelHost, tunnelad::kBuiltInBoard));
  bannerad::StartBannerAd(gBanner, bannerHost, nullptr, bannerad::kBuiltInBoard);
  // One tunnel pass, then one marquee frame, in turn: each core's statics live between the
  // other's steps.
  uint16_t delayMs = 0;
  for (uint32_t i = 0; i < kSteps; ++i) {
    ASSERT_TRUE(tunnelHost.Pass(gTunnel));
    ASSERT_TRUE(bannerad::RunStep(gBanner, delayMs));
    bannerHost.Present(delayMs);
  }

  std::vector<uint8_t> raw(tunnelad::ScreenPixels(),
                           tunnelad::ScreenPixels() + tunnelad::kScreenPixels);
  raw.insert(raw.end(), tunnelad::ScreenPalette(), tunnelad::ScreenPalette() + 256 * 3);
  EXPECT_TRUE(raw == Captured(TUNNELAD_CAPTURE, "--passes " + std::to_string(kSteps), "--raw"));

  std::vector<uint8_t> cells(bannerad::ScreenCells(), bannerad::ScreenCells() + 80 * 25 * 2);
  cells.push_back(bannerad::CursorColumn());
  cells.push_back(bannerad::CursorRow());
  EXPECT_TRUE(cells == Captured(BANNERAD_CAPTURE, "--frames " + std::to_string(kSteps), "--cells"));
}

}  // namespace
