// The audio thread's block time while every re-initialising parameter is automated once a
// second, at 48 kHz in blocks of 512 (10.7 ms each). The instance lives on this (main) thread;
// blocks and the host's changes run on a separate audio thread, paced in real time so the
// engine builds compete for the processor as they would in a host. Each parameter swings
// between the ends of its range, so the largest windows are among the builds; "Gating mode"
// swings between Off and Dial, or (dial:0) between G8 and G10, which leaves out the speech
// detector's own processing and shows the cost of the re-initialisations alone.
#include "kit/HeadlessHost.h"
#include "plugin/Orvalen3.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <time.h>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kReinitParams[] = {kGate_mode,     kSL_IntWindow,   kML_IntWindow,
                                 kWFilterMode,   kWFilterLCFreq,  kWFilterLCSlope,
                                 kWFilterHCFreq, kWFilterHCSlope, kMeasurementMode};

// The calling thread's processor time in ms: unlike the wall clock, not stretched when the
// scheduler hands the core to another process.
double ThreadCpuMs()
{
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

struct BlockTimes
{
  double worst = 0.0;     // ms
  double worstCpu = 0.0;  // ms of the audio thread's processor time
  double worstSwap = 0.0; // ms, of the blocks that took over a new engine
  double total = 0.0;     // ms
  int blocks = 0;
  int swaps = 0;
};

BlockTimes RunAutomated(double seconds, bool dial)
{
  HeadlessHost host;
  host.SetHost("Reaper");
  host.SetChannels(2, 2);
  host.Reset(kRate, kBlock);
  host.Activate(true);
  host.SetParam(kPlay, 1.0);
  auto& plug = host.PlugAs<Orvalen3>();

  std::vector<double> left(kBlock), right(kBlock), outL(kBlock), outR(kBlock);
  BlockTimes t;
  std::thread audio([&] {
    using Clock = std::chrono::steady_clock;
    const int blocks = static_cast<int>(seconds * kRate / kBlock);
    const int blocksPerSecond = static_cast<int>(kRate / kBlock);
    const auto period = std::chrono::duration<double>(kBlock / kRate);
    const auto start = Clock::now();
    long frame = 0;
    for (int b = 0; b < blocks; ++b)
    {
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(period * b));
      for (int f = 0; f < kBlock; ++f, ++frame)
        left[f] = right[f] = 0.1 * std::sin(2.0 * M_PI * 997.0 * static_cast<double>(frame) / kRate);
      sample* in[] = {left.data(), right.data()};
      sample* out[] = {outL.data(), outR.data()};
      const LoudnessEngine* before = plug.mEngine.get();
      const auto t0 = Clock::now();
      const double c0 = ThreadCpuMs();
      // Each parameter in its own block of the second, as separate automation lanes would.
      const int slot = b % blocksPerSecond;
      if (slot < static_cast<int>(std::size(kReinitParams)))
      {
        const bool high = (b / blocksPerSecond) % 2 == 0;
        const int idx = kReinitParams[slot];
        const double value = idx == kGate_mode && !dial ? (high ? 2.0 / 3.0 : 1.0 / 3.0) : (high ? 1.0 : 0.0);
        plug.SetParameterFromHost(idx, value, 0);
      }
      host.Process(in, out, kBlock);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      t.worstCpu = std::max(t.worstCpu, ThreadCpuMs() - c0);
      t.worst = std::max(t.worst, ms);
      t.total += ms;
      ++t.blocks;
      if (plug.mEngine.get() != before)
      {
        ++t.swaps;
        t.worstSwap = std::max(t.worstSwap, ms);
      }
    }
  });
  audio.join();
  return t;
}

void BM_AutomatedReinitWorstBlock(benchmark::State& state)
{
  BlockTimes t;
  for (auto _ : state)
    t = RunAutomated(static_cast<double>(state.range(0)), state.range(1) != 0);
  state.counters["worst_block_ms"] = t.worst;
  state.counters["worst_block_cpu_ms"] = t.worstCpu;
  state.counters["worst_swap_block_ms"] = t.worstSwap;
  state.counters["mean_block_ms"] = t.blocks ? t.total / t.blocks : 0.0;
  state.counters["engine_swaps"] = t.swaps;
  state.counters["budget_ms"] = kBlock / kRate * 1000.0;
}

// Seconds of audio, run once in real time; with or without Dial gating among the settings.
BENCHMARK(BM_AutomatedReinitWorstBlock)
    ->ArgNames({"seconds", "dial"})
    ->Args({10, 1})
    ->Args({10, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What the audio thread spends on taking over a finished build at a block boundary.
void BM_EngineSwap(benchmark::State& state)
{
  HeadlessHost host;
  host.Reset(kRate, kBlock);
  auto& plug = host.PlugAs<Orvalen3>();
  for (auto _ : state)
  {
    auto build = EngineBuild::Make(plug.CurrentEngineSetup());
    build->generation = plug.mRebuilder.NextGeneration();
    const auto t0 = std::chrono::steady_clock::now();
    plug.InstallBuild(std::move(build));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
BENCHMARK(BM_EngineSwap)->UseManualTime()->Unit(benchmark::kMicrosecond);

// From a change of "ML Integration Time" on the audio thread to the block that measures with
// it, in real time at 48 kHz / 512, in blocks (a block boundary is at most 10.7 ms away).
void BM_ReinitTakeover(benchmark::State& state)
{
  HeadlessHost host;
  host.SetChannels(2, 2);
  host.Reset(kRate, kBlock);
  host.SetParam(kPlay, 1.0);
  host.SetParam(kGate_mode, static_cast<double>(state.range(0)));
  auto& plug = host.PlugAs<Orvalen3>();
  std::vector<double> left(kBlock, 0.01), right(kBlock, 0.01), outL(kBlock), outR(kBlock);
  sample* in[] = {left.data(), right.data()};
  sample* out[] = {outL.data(), outR.data()};
  double blocks = 0.0;
  std::thread audio([&] {
    bool wide = false;
    for (auto _ : state)
    {
      const LoudnessEngine* before = plug.mEngine.get();
      wide = !wide;
      plug.SetParameterFromHost(kML_IntWindow, wide ? 0.5 : 0.0, 0);
      do
      {
        host.Process(in, out, kBlock);
        blocks += 1.0;
        if (plug.mEngine.get() == before)
          std::this_thread::sleep_for(std::chrono::duration<double>(kBlock / kRate));
      } while (plug.mEngine.get() == before);
    }
  });
  audio.join();
  state.counters["blocks_until_takeover"] = benchmark::Counter(blocks, benchmark::Counter::kAvgIterations);
}
// Gating mode Off and Dial.
BENCHMARK(BM_ReinitTakeover)->ArgName("gating")->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
