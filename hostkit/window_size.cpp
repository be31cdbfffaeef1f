// The desktop window's size and its options (window_size.h).
#include "hostkit/window_size.h"

#include <optional>
#include <string>

namespace hostkit {

void AddWindowOptions(cli::OptionParser& parser, WindowSize& size) {
  parser.AddFlag("--fullscreen", size.fullscreen);
  // The callback holds size by reference, so size must still exist when the parser runs it.
  parser.Add("--window", [&size](const std::string& value) {
    const std::optional<cli::WxH> wxh = cli::ParseWxH(value, kWindowSideMin, kWindowSideMax);
    // Returns before either side is stored, so a refused value leaves the earlier width and height
    // in place.
    if (!wxh) return cli::NotAWxH(value, kWindowSideMin, kWindowSideMax);
    size.width = static_cast<int>(wxh->width);
    size.height = static_cast<int>(wxh->height);
    return std::string();
  });
}

}  // namespace hostkit
