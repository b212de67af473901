// Whole-program CPU per audio second, the offline host and the libebur128 peer run one after
// the other on the same file in each iteration: a 10-minute and a long file (3 hours unless
// ORVALEN3_BENCH_LONG_SECONDS says otherwise) at 8 kHz and 48 kHz, mono and stereo.
// Counters: ours and the peer's CPU microseconds per audio second, and ours over the peer's.
#include "ChildProcess.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

double LongSeconds()
{
  const char* text = std::getenv("ORVALEN3_BENCH_LONG_SECONDS");
  const double seconds = text ? std::atof(text) : 0.0;
  return seconds > 0.0 ? seconds : 3.0 * 3600.0;
}

// Noise under a level that changes every 100 ms within scenes of a few seconds, so the blocks
// spread over the levels a programme has. 16-bit, so three hours of 48 kHz stereo fit in a WAV.
std::string WriteProgramme(int rate, int channels, double seconds)
{
  const auto file = std::filesystem::temp_directory_path() /
                    ("orvalen3-program-" + std::to_string(getpid()) + "-" + std::to_string(rate) + "-" +
                     std::to_string(channels) + "-" + std::to_string(std::lround(seconds)) + ".wav");
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!out) return {};
  const int64_t frames = std::llround(seconds * rate);
  const int hop = rate / 10;
  std::vector<short> buffer(static_cast<size_t>(hop * channels));
  uint64_t seed = 0x9e3779b97f4a7c15ull;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  double scene = -20.0;
  for (int64_t done = 0, hops = 0; done < frames; done += hop, ++hops) {
    if (hops % 50 == 0) scene = next() < 0.1 ? -90.0 : -35.0 + 30.0 * next();
    const double amplitude = std::pow(10.0, (scene + 6.0 * (next() - 0.5)) / 20.0) * 32767.0 * 1.7;
    const auto count = static_cast<int>(std::min<int64_t>(hop, frames - done));
    for (size_t i = 0; i < static_cast<size_t>(count * channels); ++i)
      buffer[i] = static_cast<short>(std::lround(std::clamp((next() - 0.5) * amplitude, -32767.0, 32767.0)));
    sf_writef_short(out, buffer.data(), count);
  }
  sf_close(out);
  return file.string();
}

// One file per shape for the whole process, removed at its end.
const std::string& Programme(int rate, int channels, double seconds)
{
  static std::map<std::tuple<int, int, double>, std::string> files;
  const auto key = std::make_tuple(rate, channels, seconds);
  auto found = files.find(key);
  if (found == files.end()) {
    if (files.empty())
      std::atexit([] {
        for (const auto& entry : files) std::filesystem::remove(entry.second);
      });
    found = files.emplace(key, WriteProgramme(rate, channels, seconds)).first;
  }
  return found->second;
}

// Arguments: sample rate, channels, 1 for the long file (0 for 10 minutes).
void BM_WholeProgram(benchmark::State& state)
{
  const auto rate = static_cast<int>(state.range(0));
  const auto channels = static_cast<int>(state.range(1));
  const double seconds = state.range(2) ? LongSeconds() : 600.0;
  const std::string& file = Programme(rate, channels, seconds);
  if (file.empty()) {
    state.SkipWithError("cannot write the programme file");
    return;
  }
  // The BS.1770 measurement, a mono file on one slot as a user would set it.
  std::vector<std::string> ours = {ORVALEN3_TOOL,  "measure",          file,  "--set", "WFilter Mode=Leq(K)",
                                   "--set",        "Gating mode=G10", "--set", "ML Integration Time=400",
                                   "--set",        "SL Integration Time=3000"};
  if (channels == 1) ours.insert(ours.end(), {"--set", "Channel Config=Left"});
  double oursTotal = 0.0, peerTotal = 0.0;
  for (auto _ : state) {
    const double o = RunChild(ours);
    const double p = RunChild({ORVALEN3_EBUR128_PEER, file});
    if (o < 0.0 || p < 0.0) {
      state.SkipWithError("a measurement failed");
      return;
    }
    state.SetIterationTime(o);
    oursTotal += o;
    peerTotal += p;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["audio_s"] = seconds;
  state.counters["ours_us_per_audio_s"] = oursTotal / runs / seconds * 1e6;
  state.counters["peer_us_per_audio_s"] = peerTotal / runs / seconds * 1e6;
  state.counters["ours_over_peer"] = peerTotal > 0.0 ? oursTotal / peerTotal : 0.0;
}

BENCHMARK(BM_WholeProgram)
  ->ArgNames({"rate", "channels", "long"})
  ->Args({8000, 1, 0})
  ->Args({8000, 2, 0})
  ->Args({48000, 1, 0})
  ->Args({48000, 2, 0})
  ->Args({8000, 1, 1})
  ->Args({48000, 2, 1})
  ->UseManualTime()
  ->Unit(benchmark::kMillisecond);

} // namespace
