#include "engine/DialogDetector.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

// One iteration is one second of audio in 100 ms blocks, so the time per iteration is the
// detector's cost per second of audio; "x_realtime" is how many seconds of audio one second of CPU handles.
static void BM_DialogDetectorSecondOfAudio(benchmark::State& state)
{
  const int rate = static_cast<int>(state.range(0));
  const unsigned block = static_cast<unsigned>(rate / 10);
  const std::size_t size = DialogDetector::GetStateSize(rate, block);
  auto mem = std::make_unique<std::max_align_t[]>(size / sizeof(std::max_align_t) + 1);
  if (DialogDetector::Init(mem.get(), size, rate, block) != 0)
  {
    state.SkipWithError("unsupported rate");
    return;
  }
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(-0.25f, 0.25f);
  std::vector<float> second(static_cast<std::size_t>(rate));
  for (float& v : second)
    v = u(rng);

  for (auto _ : state)
    for (unsigned i = 0; i + block <= second.size(); i += block)
      benchmark::DoNotOptimize(DialogDetector::Process(mem.get(), second.data() + i, block));

  state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  DialogDetector::Release(mem.get());
}
BENCHMARK(BM_DialogDetectorSecondOfAudio)->Arg(32000)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

// Gate set-up cost: Init plus 2.1 s of priming silence, which runs inside every engine set-up.
static void BM_DialogDetectorInitAndPrime(benchmark::State& state)
{
  const int rate = static_cast<int>(state.range(0));
  const unsigned block = static_cast<unsigned>(rate / 10);
  const std::size_t size = DialogDetector::GetStateSize(rate, block);
  auto mem = std::make_unique<std::max_align_t[]>(size / sizeof(std::max_align_t) + 1);
  const std::vector<float> silence(block, 0.0f);
  for (auto _ : state)
  {
    DialogDetector::Init(mem.get(), size, rate, block);
    while (DialogDetector::Process(mem.get(), silence.data(), block) == DialogDetector::kUndecided)
    {
    }
  }
  DialogDetector::Release(mem.get());
}
BENCHMARK(BM_DialogDetectorInitAndPrime)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
