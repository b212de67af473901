// The offline host's start-up beside the libebur128 peer: each run is a fresh process measuring
// a 0.1 s file, so nearly all of it is the time before the first sample (process start, plug-in
// construction, settings, engine set-up). Goal: no more than 1.5 times the peer's whole run in
// CPU time, with and without settings on the command line.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"

namespace {

// A 0.1 s stereo tone at 48 kHz, written once per process.
const std::string& ShortFile()
{
  static const std::string path = [] {
    const auto file = std::filesystem::temp_directory_path() / ("orvalen3-startup-" + std::to_string(getpid()) + ".wav");
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    std::vector<float> frames(4800 * 2);
    for (size_t f = 0; f < 4800; ++f)
      frames[2 * f] = frames[2 * f + 1] = static_cast<float>(0.1 * std::sin(2.0 * M_PI * 1000.0 * f / 48000.0));
    sf_writef_float(out, frames.data(), 4800);
    sf_close(out);
    std::atexit([] { std::filesystem::remove(ShortFile()); });
    return file.string();
  }();
  return path;
}

// The CPU time a whole run took (user and system, in ms), or a negative value when it failed.
double Run(std::vector<std::string> args)
{
  const double seconds = RunChild(std::move(args));
  return seconds < 0.0 ? -1.0 : seconds * 1e3;
}

std::vector<std::string> Plain() { return {ORVALEN3_TOOL, "measure", ShortFile()}; }

// The offline host with the settings a BS.1770 measurement gives on its command line.
std::vector<std::string> WithSettings()
{
  return {ORVALEN3_TOOL, "measure", ShortFile(), "--set", "WFilter Mode=Leq(K)", "--set", "Gating mode=G10",
          "--set", "ML Integration Time=400", "--set", "SL Integration Time=3000"};
}

std::vector<std::string> Peer() { return {ORVALEN3_EBUR128_PEER, ShortFile()}; }

// Wall time per run as the benchmark's time; the children's CPU time as the counter cpu_ms.
void Measure(benchmark::State& state, const std::vector<std::string>& args)
{
  double cpu = 0.0;
  for (auto _ : state)
  {
    const double ms = Run(args);
    if (ms < 0.0)
    {
      state.SkipWithError(("cannot run " + args[0]).c_str());
      return;
    }
    cpu += ms;
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The programs in turn within each iteration, so load on the machine falls on all alike: the
// median CPU time of each and the offline host's ratios to the peer (goal: at most 1.5). With
// ORVALEN3_BASELINE_TOOL naming another build of the offline host, that build runs alongside
// (base_* counters), so a change is seen against the same peer runs.
void BM_StartUpInterleaved(benchmark::State& state)
{
  std::vector<std::vector<std::string>> programs = {Peer(), Plain(), WithSettings()};
  std::vector<std::string> names = {"peer", "ours", "ours_set"};
  if (const char* baseline = std::getenv("ORVALEN3_BASELINE_TOOL"); baseline && *baseline)
  {
    for (auto args : {Plain(), WithSettings()})
    {
      args[0] = baseline;
      programs.push_back(args);
    }
    names.insert(names.end(), {"base", "base_set"});
  }
  std::vector<std::vector<double>> cpu(programs.size());
  for (auto _ : state)
    for (size_t p = 0; p < programs.size(); ++p)
    {
      const double ms = Run(programs[p]);
      if (ms < 0.0)
      {
        state.SkipWithError(("cannot run " + programs[p][0]).c_str());
        return;
      }
      cpu[p].push_back(ms);
    }
  const double peer = Median(cpu[0]);
  state.counters["peer_cpu_ms"] = peer;
  for (size_t p = 1; p < programs.size(); ++p)
  {
    const double ms = Median(cpu[p]);
    state.counters[names[p] + "_cpu_ms"] = ms;
    state.counters[names[p] + "_ratio"] = ms / peer;
  }
}

void BM_OfflineHostShortFile(benchmark::State& state) { Measure(state, Plain()); }
void BM_OfflineHostShortFileWithSettings(benchmark::State& state) { Measure(state, WithSettings()); }
void BM_Ebur128PeerShortFile(benchmark::State& state) { Measure(state, Peer()); }

BENCHMARK(BM_Ebur128PeerShortFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OfflineHostShortFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OfflineHostShortFileWithSettings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartUpInterleaved)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

}  // namespace
