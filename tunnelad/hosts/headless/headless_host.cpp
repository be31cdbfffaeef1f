#include "tunnelad/hosts/headless/headless_host.h"


namespace tunnelad {

uint32_t HeadlessHost::NowHundredths() const {
  // Whole hundredths elapsed, so a reading never runs ahead of the virtual moment.
  uint64_t elapsed = retraces_ * 100u / kRetracesPerSecond;
  return static_cast<uint32_t>((start_ + elapsed) % kHundredthsPerDay);
}

bool HeadlessHost::Pass(TunnelAd& ad) {
  return RunBlockingPass(ad, [this] { Present(); });
}

ScriptedEnd HeadlessHost::RunScripted(TunnelAd& ad, uint32_t passes,
                                      const std::vector<ScriptedKey>& keys,
                                      const std::function<bool(uint32_t)>& afterPass) {
  size_t next = 0;
  for (uint32_t pass = 1; pass <= passes; ++pass) {
    for (; next < keys.size() && keys[next].pass == pass; ++next)
      if (!keys_.Push(keys[next].key)) return {ScriptedEnd::Why::kFullBuffer, pass};
    if (!Pass(ad)) return {ScriptedEnd::Why::kEsc, pass};
    if (afterPass && !afterPass(pass)) return {ScriptedEnd::Why::kStopped, pass};
  }
  return {ScriptedEnd::Why::kPasses, passes};
}

}  // namespace tunnelad
