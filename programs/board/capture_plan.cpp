// The capture runs of a board's files (capture_plan.h).
#include "programs/board/capture_plan.h"

#include "programs/board/picture_lengths.h"

namespace board {

// Lists the tool runs in a fixed order: a still and a looping GIF of each ad, then one MP4 of each
// when videos is set. The loop lengths are worked out once from the boards and passed on as
// decimal text. A file name stands in both a run's arguments and its outputs, so the two must
// change together.
std::vector<CapturePlan> CapturePlans(const tunnelad::TunnelBoard& tunnel,
                                      const bannerad::BannerBoard& banner, bool videos) {
  const std::string passes = std::to_string(TunnelLoopPasses(tunnel));
  const std::string frames = std::to_string(BannerLoopFrames(banner));
  std::vector<CapturePlan> plans = {
      {"tunnelad",
       {"--passes", "230", "--scale", "5x6", "--png", "tunnelad.png"},
       {"tunnelad.png"}},
      {"tunnelad",
       {"--passes", passes, "--scale", kTunnelGifScale, "--gif", "tunnelad.gif"},
       {"tunnelad.gif"}},
      {"bannerad",
       {"--frames", "22", "--scale", "3x4", "--png", "bannerad.png", "--ans", "bannerad.ans"},
       {"bannerad.png", "bannerad.ans"}},
      {"bannerad",
       {"--frames", frames, "--scale", kBannerGifScale, "--gif", "bannerad.gif", "--cast",
        "bannerad.cast"},
       {"bannerad.gif", "bannerad.cast"}}};
  // The videos take the same passes and frames as the GIFs, so both cover one loop length.
  if (videos) {
    plans.push_back(
        {"tunnelad", {"--passes", passes, "--video", "tunnelad.mp4"}, {"tunnelad.mp4"}});
    plans.push_back({"bannerad",
                     {"--frames", frames, "--scale", "3x4", "--video", "bannerad.mp4"},
                     {"bannerad.mp4"}});
  }
  return plans;
}

}  // namespace board
