// The whole draw for a group of N students. The source is a plain value, so
// the candidates are counted by replaying its steps until it reaches the state
// the draw left it in (outside the timed loop).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "run/draw.h"
#include "run/uniform_source.h"

namespace {

constexpr std::uint32_t kClockValue = 0x12345678u;

std::int64_t candidates_taken(run::UniformSource before, const run::UniformSource& after) {
  std::int64_t steps = 0;
  while (before.seed1 != after.seed1 || before.seed2 != after.seed2) {
    before.next_uniform();
    ++steps;
  }
  return steps;
}

void BM_Draw(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  std::vector<std::int32_t> table(static_cast<std::size_t>(n));
  const run::UniformSource seeded = run::source_seeded_with(kClockValue);
  run::UniformSource source = seeded;
  for (auto _ : state) {
    std::fill(table.begin(), table.end(), 0);
    source = seeded;
    benchmark::DoNotOptimize(run::assign_problems(table, n, source));
    benchmark::ClobberMemory();
  }
  const std::int64_t per_draw = candidates_taken(seeded, source);
  state.counters["candidates"] = static_cast<double>(per_draw);
  state.counters["candidates/s"] = benchmark::Counter(
      static_cast<double>(per_draw * state.iterations()), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Draw)->Arg(30)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
