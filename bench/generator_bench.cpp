// One step of the uniform source: the cost paid once per candidate.
#include <benchmark/benchmark.h>

#include "run/draw.h"
#include "run/uniform_source.h"

namespace {

void BM_GeneratorStep(benchmark::State& state) {
  run::UniformSource source = run::source_seeded_with(0x6543ABCDu);
  for (auto _ : state) {
    benchmark::DoNotOptimize(source.next_uniform());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeneratorStep);

// A step and the rounding to a candidate, as the draw does them.
void BM_GeneratorStepAndCandidate(benchmark::State& state) {
  run::UniformSource source = run::source_seeded_with(0x6543ABCDu);
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(run::candidate_for(n, source.next_uniform()));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeneratorStepAndCandidate)->Arg(1000000);

}  // namespace
