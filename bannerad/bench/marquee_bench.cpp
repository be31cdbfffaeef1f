// What a marquee step costs: the writer's time to find the changes, and the bytes it sends.
#include <benchmark/benchmark.h>

#include "bannerad/tests/step_bytes.h"

using namespace bannerad;

namespace {

void BM_MarqueeCycle(benchmark::State& state) {
  double bytes = 0;
  for (auto _ : state) {
    bytes = AverageBytesPerStep();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes_per_step"] = bytes;
  state.counters["steps"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 51, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MarqueeCycle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
