// One 100 ms hop of the gated integrator against the number of blocks it holds: with the
// relative gate read from level buckets the cost should not grow with them.
#include "engine/GatedIntegrator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Programme-like block powers: scenes at random levels with a few dB of spread, some silence.
std::vector<double> ProgrammeBlocks(size_t count)
{
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<double> spread(0.0, 4.0);
  std::vector<double> blocks;
  blocks.reserve(count);
  while (blocks.size() < count) {
    const double scene = -40.0 + 30.0 * unit(rng);
    const bool silent = unit(rng) < 0.1;
    for (int i = 0; i < 300 && blocks.size() < count; ++i)
      blocks.push_back(silent ? 0.0 : std::pow(10.0, (scene + spread(rng)) / 10.0));
  }
  return blocks;
}

// A full ring of `stored` blocks (G10 gates), then each hop one block in and one out.
void BM_IntegratorHop(benchmark::State& state)
{
  const auto stored = static_cast<int32_t>(state.range(0));
  const std::vector<double> blocks = ProgrammeBlocks(static_cast<size_t>(stored) + 65536);
  GatedIntegrator g;
  g.Init(stored, -70.0, -10.0);
  size_t next = 0;
  while (g.StoredBlocks() < stored || !g.wrapped) g.AddBlock(blocks[next++]);
  const size_t first = next;
  for (auto _ : state) {
    g.AddBlock(blocks[next]);
    benchmark::DoNotOptimize(g.integratedLoudness);
    if (++next == blocks.size()) next = first;
  }
}

BENCHMARK(BM_IntegratorHop)->Arg(100)->Arg(1000)->Arg(10000)->Arg(GatedIntegrator::kBlocksPerHour);

} // namespace
