// The desktop window's size, the same on every desktop host: three times the screen across at
// 4:3 unless --window WxH says otherwise, or fullscreen, and the options that set it.
#pragma once

#include "cli/arguments.h"

namespace hostkit {

// Three times the screen across, and the height that gives 4:3.
constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;
// The sizes --window takes, each side.
constexpr int kWindowSideMin = 64;
constexpr int kWindowSideMax = 16384;

struct WindowSize {
  bool fullscreen = false;
  int width = kWindowWidth;  // the window's (its client area's), and the one fullscreen returns to
  int height = kWindowHeight;
};

// --fullscreen and --window WxH, into size.
void AddWindowOptions(cli::OptionParser& parser, WindowSize& size);

}  // namespace hostkit
