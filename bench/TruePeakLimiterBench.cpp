#include "engine/TruePeakLimiter.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// Cost of one frame through the limiter, with loud noise so the gain computer
// works on every sample. Arguments: channel count, peak mode.
void BM_TruePeakLimiterFrame(benchmark::State& state)
{
  const int channels = static_cast<int>(state.range(0));
  const int peakMode = static_cast<int>(state.range(1));
  TruePeakLimiter lim;
  lim.Init(48000.0, 122, 1, 1);
  lim.Configure(0.0, -1.0, -1.0, 0.0, 61, peakMode, 1);

  constexpr size_t kFrames = 4800;
  std::vector<TruePeakLimiter::Frame> input(kFrames);
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> uni(-1.5, 1.5);
  for (auto& f : input)
    for (int c = 0; c < channels; ++c)
      f[static_cast<size_t>(c)] = uni(rng);

  for (auto _ : state)
  {
    for (const auto& f : input)
    {
      lim.Process(f, channels);
      benchmark::DoNotOptimize(lim.Output().data());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFrames));
  state.SetLabel(peakMode ? "true peak" : "sample peak");
}
} // namespace

BENCHMARK(BM_TruePeakLimiterFrame)->ArgsProduct({{2, 10}, {0, 1}});
