// Cost of building a measurement engine as the plug-in does at every re-initialisation: a new
// engine, Init for the rate and settings, and the ten weighting filters.
#include "engine/ChannelConfig.h"
#include "engine/LoudnessEngine.h"
#include "engine/WeightingFilter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

void BM_EngineInit(benchmark::State& state)
{
  const double rate = static_cast<double>(state.range(0));
  const auto gating = static_cast<int32_t>(state.range(1));
  const double momentaryMs = static_cast<double>(state.range(2));
  for (auto _ : state) {
    auto engine = std::make_unique<LoudnessEngine>();
    benchmark::DoNotOptimize(engine->Init(rate, 3000.0, momentaryMs, gating, LoudnessEngine::kMeasureSum));
    std::array<WeightingFilter, kMaxChannels> filters;
    for (auto& f : filters) f.Init(WeightingFilter::kLeqK, rate, 300.0, 0, 16000.0, 0);
    benchmark::DoNotOptimize(filters.data());
  }
}

// Rate, gating mode (0 Off, 2 G10, 3 Dial), momentary window in ms.
BENCHMARK(BM_EngineInit)
    ->ArgNames({"rate", "gating", "momentaryMs"})
    ->Args({48000, LoudnessEngine::kGatingG10, 400})
    ->Args({48000, LoudnessEngine::kGatingDial, 400})
    ->Args({44100, LoudnessEngine::kGatingG10, 400})
    ->Args({44100, LoudnessEngine::kGatingDial, 400})
    ->Args({48000, LoudnessEngine::kGatingG10, 60000})
    ->Unit(benchmark::kMillisecond);

} // namespace
