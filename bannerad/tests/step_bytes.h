// What the terminal host sends per marquee step: the ad runs on the capture host with the
// ANSI writer behind it, exactly as the terminal host flushes (at every delay), and the bytes
// of each flush are counted. Used by the byte budget test and the benchmark.
#pragma once

#include <string>
#include <vector>

#include "bannerad/bannerad.h"
#include "bannerad/host.h"
#include "bannerad/hosts/headless/headless_host.h"
#include "term/ansi_writer.h"

namespace bannerad {

// Bytes of each flush for frames 0..frames-1; flush 0 carries the whole information screen.
inline std::vector<size_t> BytesPerFlush(int frames, term::Charset charset = term::Charset::kUtf8) {
  HeadlessHost host;
  term::AnsiWriter writer(80, 25, charset);
  std::vector<size_t> sizes;
  std::string out;
  host.OnShow([&](uint64_t) {
    out.clear();
    writer.Update(ScreenCells(), CursorColumn(), CursorRow(), out);
    sizes.push_back(out.size());
  });
  static BannerAd ad;
  StartBannerAd(ad, host, nullptr);
  uint16_t delayMs = 0;
  for (int i = 0; i < frames && RunStep(ad, delayMs); ++i) host.Present(delayMs);
  return sizes;
}

// The average over one whole cycle of steps, frame 1 to frame 0 again.
inline double AverageBytesPerStep() {
  const std::vector<size_t> sizes = BytesPerFlush(1 + 51);
  size_t total = 0;
  for (size_t i = 1; i < sizes.size(); ++i) total += sizes[i];
  return static_cast<double>(total) / static_cast<double>(sizes.size() - 1);
}

}  // namespace bannerad
