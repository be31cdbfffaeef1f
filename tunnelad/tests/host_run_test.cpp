// How hosts drive the ad: the blocking loop, and the scripted run the capture tool and the
// page's fixed frames make.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cli/exit_status.h"
#include "tunnelad/hosts/headless/headless_host.h"

namespace tunnelad {

namespace {

TEST(BlockingRun, RunsUntilEscWithAWaitAfterEveryStep) {
  HeadlessHost host;
  auto ad = std::make_unique<TunnelAd>();
  int waits = 0;
  // Esc waits from the start: the fourth pass polls it once three have run.
  const int status = RunBlocking(*ad, host, kBuiltInBoard, [&] {
    if (++waits == 9) host.Keys().Push(CharKey(kKeyEsc));
    host.Present();
  });
  EXPECT_EQ(status, cli::kExitOk);
  EXPECT_EQ(waits, 9);
  EXPECT_TRUE(host.Ended());
  EXPECT_EQ(host.Retraces(), 9u);
}

TEST(BlockingRun, WithoutTheScreenReportsAndDrawsNothing) {
  HeadlessHost host(kNoon, /*withScreen=*/false);
  auto ad = std::make_unique<TunnelAd>();
  int waits = 0;
  EXPECT_EQ(RunBlocking(*ad, host, kBuiltInBoard, [&] { ++waits; }), cli::kExitNoDisplay);
  EXPECT_NE(host.Report(), nullptr);
  EXPECT_EQ(waits, 0);
  EXPECT_FALSE(host.Ended());
}

TEST(BlockingRun, APassFinishesThePassUnderWay) {
  HeadlessHost host;
  auto ad = std::make_unique<TunnelAd>();
  ASSERT_TRUE(StartTunnelAd(*ad, host));
  ASSERT_TRUE(RunStep(*ad));
  ASSERT_TRUE(host.Pass(*ad));
  EXPECT_EQ(host.Retraces(), 2u) << "two steps were left";
  EXPECT_EQ(ad->nextStep, PassStep::kTunnel);
}

// A key from the script, on its pass.
ScriptedKey At(uint32_t pass, KeyString key) { return {pass, key}; }

TEST(ScriptedRun, EndsAsTheScriptAndTheCallerSay) {
  const std::vector<ScriptedKey> sixteen(16, At(2, CharKey('x')));
  struct {
    const char* what;
    uint32_t passes;
    std::vector<ScriptedKey> keys;
    uint32_t stopAfter;  // afterPass says stop after this pass; 0 never
    ScriptedEnd end;
    uint64_t retraces;
  } cases[] = {
      {"every pass", 4, {}, 0, {ScriptedEnd::Why::kPasses, 4}, 12},
      {"no pass", 0, {}, 0, {ScriptedEnd::Why::kPasses, 0}, 0},
      {"Esc at pass 3", 5, {At(3, CharKey(kKeyEsc))}, 0, {ScriptedEnd::Why::kEsc, 3}, 6},
      {"a full buffer at pass 2", 5, sixteen, 0, {ScriptedEnd::Why::kFullBuffer, 2}, 3},
      {"stopped after pass 2", 5, {}, 2, {ScriptedEnd::Why::kStopped, 2}, 6},
  };
  for (const auto& c : cases) {
    HeadlessHost host;
    auto ad = std::make_unique<TunnelAd>();
    ASSERT_TRUE(StartTunnelAd(*ad, host));
    std::vector<uint32_t> seen;
    const ScriptedEnd end = host.RunScripted(*ad, c.passes, c.keys, [&](uint32_t pass) {
      seen.push_back(pass);
      return pass != c.stopAfter;
    });
    EXPECT_EQ(end.why, c.end.why) << c.what;
    EXPECT_EQ(end.pass, c.end.pass) << c.what;
    EXPECT_EQ(host.Retraces(), c.retraces) << c.what;
    const uint32_t ran =
        end.why == ScriptedEnd::Why::kPasses || end.why == ScriptedEnd::Why::kStopped
            ? end.pass
            : end.pass - 1;
    ASSERT_EQ(seen.size(), ran) << c.what << ": afterPass follows each pass that ran";
    for (uint32_t i = 0; i < ran; ++i) EXPECT_EQ(seen[i], i + 1) << c.what;
  }
}

TEST(ScriptedRun, KeysAreTypedJustBeforeTheirPassInTheScriptsOrder) {
  HeadlessHost host;
  auto ad = std::make_unique<TunnelAd>();
  ASSERT_TRUE(StartTunnelAd(*ad, host));
  const uint8_t phase = ad->tunnel.phase;
  std::vector<uint8_t> phases;
  host.RunScripted(*ad, 3, {At(2, ScanKey(kScanUp)), At(2, CharKey('+'))}, [&](uint32_t) {
    phases.push_back(ad->tunnel.phase);
    return true;
  });
  // Towards at 5, then Up in pass 2 (away at 5), then + in pass 3 (away at 6).
  EXPECT_EQ(phases, (std::vector<uint8_t>{uint8_t(phase - 5), phase, uint8_t(phase + 6)}));
  EXPECT_EQ(host.Keys().Size(), 0);
}

}  // namespace

}  // namespace tunnelad
