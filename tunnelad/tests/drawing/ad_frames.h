// Frames of the real ad for the drawing tests: the headless host's screen after a number of
// passes with scripted keys, and a frame of few pixels made by hand.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "hostkit/key_script.h"
#include "term/drawer.h"
#include "tunnelad/host.h"
#include "tunnelad/hosts/headless/headless_host.h"
#include "tunnelad/hosts/terminal_frame.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad::drawing {

using namespace ::term;

// Runs a fresh ad and calls onPass(pass, frame) after every pass (pass 0: after start-up).
template <typename OnPass>
void RunAd(uint32_t passes, const std::string& keyList, OnPass onPass) {
  static TunnelAd ad;
  ad = TunnelAd{};
  HeadlessHost host;
  std::vector<ScriptedKey> keys;
  std::string problem;
  ASSERT_TRUE(keyList.empty() || ParseKeyScript(keyList, passes, keys, problem)) << problem;
  ASSERT_TRUE(StartTunnelAd(ad, host));
  const Frame frame = TerminalFrame(ScreenPixels(), ScreenPalette());
  onPass(0u, frame);
  host.RunScripted(ad, passes, keys, [&](uint32_t pass) {
    onPass(pass, frame);
    return true;
  });
}

// A black frame of a few pixels: index 0 everywhere, palette all black but for the entries
// given.
struct HandFrame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200, 0);
  std::array<uint8_t, 256 * 3> palette{};
  void Colour(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    palette[index * 3] = r, palette[index * 3 + 1] = g, palette[index * 3 + 2] = b;
  }
  void Set(int x, int y, uint8_t index) { pixels[static_cast<size_t>(y * 320 + x)] = index; }
  Frame AsFrame() const { return TerminalFrame(pixels.data(), palette.data()); }
};

}  // namespace tunnelad::drawing
