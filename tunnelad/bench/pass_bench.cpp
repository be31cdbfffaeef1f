// Cost of the ad's own work: one pass of the frame loop on the headless host, whose retrace
// waits return at once. Run: build/bin/tunnelad_bench
#include <benchmark/benchmark.h>

#include <memory>

#include "tunnelad/host.h"
#include "tunnelad/hosts/headless/headless_host.h"
#include "tunnelad/tunnelad.h"

namespace tunnelad {
namespace {

void BM_FramePass(benchmark::State& state) {
  HeadlessHost host;
  auto ad = std::make_unique<TunnelAd>();
  StartTunnelAd(*ad, host);
  // Runs through holds, stretches and switches alike, as the ad does over time.
  for (auto _ : state) {
    host.Pass(*ad);
    benchmark::DoNotOptimize(ScreenPixels()[0]);
  }
}
BENCHMARK(BM_FramePass)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StartUp(benchmark::State& state) {
  auto ad = std::make_unique<TunnelAd>();
  for (auto _ : state) {
    HeadlessHost host;
    StartTunnelAd(*ad, host);
  }
}
BENCHMARK(BM_StartUp);

}  // namespace
}  // namespace tunnelad

BENCHMARK_MAIN();
