// Cost per sample frame of the measurement path (peaks, true peak, K-weighting, channel weights,
// loudness windows, gating and range), beside the Debian libebur128 on the same audio.
#include "engine/ChannelConfig.h"
#include "engine/ChannelWeights.h"
#include "engine/LoudnessEngine.h"
#include "engine/LoudnessLevels.h"
#include "engine/WeightingFilter.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each programme is 20 s at 48 kHz, so 960000 frames, which divides exactly into 1875 blocks of
// 512 and leaves no short final block.
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kSeconds = 20.0;

// Both meters see the same programme: noise and tones whose level steps every few seconds.
struct Programme
{
  // Only 2 and 10 are used; ebuChannels and the routing choice below assume one of these two.
  int channels;
  size_t frames;
  std::vector<std::vector<double>> planar;
  std::vector<double> interleaved;
  int config;  // "Channel Config"
  int routing; // "Channel Routing"
  std::vector<int> ebuChannels;
};

const Programme& GetProgramme(int channels)
{
  // Each programme is built once per channel count and shared by every benchmark and by
  // CompareReadings, so its generation cost never lands inside a timed region. Entries are held by
  // unique_ptr, so returned references stay valid as the map grows.
  static std::map<int, std::unique_ptr<Programme>> cache;
  auto& slot = cache[channels];
  if (slot) return *slot;
  slot = std::make_unique<Programme>();
  Programme& p = *slot;
  p.channels = channels;
  p.frames = static_cast<size_t>(kSeconds * kRate);
  p.planar.assign(channels, std::vector<double>(p.frames));
  p.interleaved.resize(p.frames * channels);
  const double levels[] = {-20.0, -28.0, -16.0, -24.0, -31.0};
  unsigned seed = 12345;
  for (size_t n = 0; n < p.frames; ++n) {
    // The level steps every 4 s (192000 frames) and cycles through the five values once in 20 s.
    // For example, frame 200000 falls in step 1 and gets -28 dB, which gives g ≈ 0.040.
    const double level = levels[(n / static_cast<size_t>(4 * kRate)) % 5];
    const double g = std::pow(10.0, level / 20.0);
    for (int c = 0; c < channels; ++c) {
      // LCG step that wraps modulo 2^32 as unsigned arithmetic. The top 24 bits (0..16777215) are
      // divided by 2^23 and then shifted down by 1, giving noise in [-1, 1).
      seed = seed * 1664525u + 1013904223u;
      const double noise = (static_cast<double>(seed >> 8) / 8388608.0) - 1.0;
      // Each channel gets its own tone, 220 Hz times (channel + 1), so channel 0 has 220 Hz and
      // channel 9 has 2200 Hz.
      const double tone = std::sin(2.0 * 3.141592653589793 * (220.0 * (c + 1)) * n / kRate);
      const double x = g * (0.5 * noise + 0.7 * tone);
      p.planar[c][n] = x;
      // The same samples are stored twice: planar for the engine and interleaved for libebur128,
      // so both meters read identical audio.
      p.interleaved[n * channels + c] = x;
    }
  }
  if (channels == 2) {
    p.config = 0;  // "Stereo"
    p.routing = 1; // "2.0 Stereo"
    p.ebuChannels = {EBUR128_LEFT, EBUR128_RIGHT};
  } else {
    p.config = 11;  // "9.1/10.0 Ch"
    p.routing = 35; // "9.1 DTS2": L R C LFE Ls Rs Lr Rr Lh Rh
    // One entry per channel in routing order. The LFE is marked unused so libebur128 leaves it
    // out, and both rear and height pairs are weighted as surrounds.
    p.ebuChannels = {EBUR128_LEFT,          EBUR128_RIGHT,          EBUR128_CENTER,        EBUR128_UNUSED,
                     EBUR128_LEFT_SURROUND, EBUR128_RIGHT_SURROUND, EBUR128_LEFT_SURROUND, EBUR128_RIGHT_SURROUND,
                     EBUR128_LEFT_SURROUND, EBUR128_RIGHT_SURROUND};
  }
  return p;
}

// The engine fed a host block at a time: peaks, weighting filters, channel weights and the
// loudness feed. Leq(K), G10, true peak.
struct EngineMeter
{
  explicit EngineMeter(const Programme& p) : prog(p)
  {
    // 400 is the momentary window in ms.
    engine.Init(kRate, 3000.0, 400.0, LoudnessEngine::kGatingG10, LoudnessEngine::kMeasureSum);
    // All kMaxChannels filters are initialised even when fewer channels are used, because
    // ProcessBlock receives the whole array.
    for (auto& f : filters) f.Init(WeightingFilter::kLeqK, kRate, 300.0, 0, 16000.0, 0);
  }

  void Reset()
  {
    engine.Reset();
    for (auto& f : filters) f.Reset();
  }

  void ProcessBlock(size_t start, int frames)
  {
    // Zero-initialised so the slots beyond the programme's channel count stay null.
    const double* in[kMaxChannels] = {};
    for (int c = 0; c < prog.channels; ++c) in[c] = prog.planar[c].data() + start;
    engine.ProcessBlock(in, frames, kChannelConfigs[prog.config], 1, true, false, filters.data(),
                        kChannelWeights[prog.routing].data());
  }

  void Run()
  {
    // The min only matters when the frame count is not a multiple of kBlock; at 960000 frames
    // every block is full.
    for (size_t n = 0; n < prog.frames; n += kBlock)
      ProcessBlock(n, static_cast<int>(std::min<size_t>(kBlock, prog.frames - n)));
  }

  const Programme& prog;
  LoudnessEngine engine;
  std::array<WeightingFilter, kMaxChannels> filters;
};

struct EbuMeter
{
  // st starts null, so the first Reset creates the state without destroying anything.
  explicit EbuMeter(const Programme& p) : prog(p) { Reset(); }
  ~EbuMeter() { ebur128_destroy(&st); }

  void Reset()
  {
    // The state is rebuilt from scratch so that no history from a previous run carries into the
    // next one.
    if (st) ebur128_destroy(&st);
    // Integrated, range and true-peak modes are enabled so the peer does work comparable to the
    // engine's.
    st = ebur128_init(static_cast<unsigned>(prog.channels), static_cast<unsigned long>(kRate),
                      EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    for (int c = 0; c < prog.channels; ++c) ebur128_set_channel(st, static_cast<unsigned>(c), prog.ebuChannels[c]);
  }

  void Run()
  {
    for (size_t n = 0; n < prog.frames; n += kBlock) {
      const size_t frames = std::min<size_t>(kBlock, prog.frames - n);
      // The input is interleaved, so block n starts n * channels values into the buffer.
      ebur128_add_frames_double(st, prog.interleaved.data() + n * prog.channels, frames);
    }
  }

  const Programme& prog;
  ebur128_state* st = nullptr;
};

void BM_Engine(benchmark::State& state)
{
  const Programme& p = GetProgramme(static_cast<int>(state.range(0)));
  EngineMeter meter(p);
  for (auto _ : state) {
    // The reset is excluded from the timing, so only the block loop is measured.
    state.PauseTiming();
    meter.Reset();
    state.ResumeTiming();
    meter.Run();
    // Keeps the engine's result observable so the loop is not optimised away.
    benchmark::DoNotOptimize(meter.engine.mPLR);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * p.frames));
  // Frames counted as a rate and then inverted give the time per frame.
  state.counters["ns_per_frame"] =
    benchmark::Counter(static_cast<double>(state.iterations() * p.frames),
                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Libebur128(benchmark::State& state)
{
  const Programme& p = GetProgramme(static_cast<int>(state.range(0)));
  EbuMeter meter(p);
  for (auto _ : state) {
    state.PauseTiming();
    meter.Reset();
    state.ResumeTiming();
    meter.Run();
    double i = 0.0, lra = 0.0;
    // The global and range queries sit inside the timed region, so any work the peer does at query
    // time is counted.
    ebur128_loudness_global(meter.st, &i);
    ebur128_loudness_range(meter.st, &lra);
    benchmark::DoNotOptimize(i);
    benchmark::DoNotOptimize(lra);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * p.frames));
  state.counters["ns_per_frame"] =
    benchmark::Counter(static_cast<double>(state.iterations() * p.frames),
                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The engine alone on the long-file case of the offline host: one slot at 8 kHz, Leq(K), G10,
// sample peak only (filters, meters and windows share one loop there). Argument: channels, 1
// ("Left") or 2 ("Stereo").
void BM_EngineLowRate(benchmark::State& state)
{
  constexpr double kLowRate = 8000.0;
  const int channels = static_cast<int>(state.range(0));
  // 120 s at 8 kHz is 960000 frames, the same count as the 48 kHz programme; each level lasts 3 s,
  // and the last level is far below the rest.
  const auto frames = static_cast<size_t>(120.0 * kLowRate);
  std::vector<std::vector<double>> planar(static_cast<size_t>(channels), std::vector<double>(frames));
  const double levels[] = {-20.0, -28.0, -16.0, -24.0, -70.0};
  unsigned seed = 777;
  for (size_t n = 0; n < frames; ++n) {
    const double g = std::pow(10.0, levels[(n / static_cast<size_t>(3 * kLowRate)) % 5] / 20.0);
    for (auto& c : planar) {
      seed = seed * 1664525u + 1013904223u;
      c[n] = g * ((static_cast<double>(seed >> 8) / 8388608.0) - 1.0);
    }
  }
  LoudnessEngine engine;
  engine.Init(kLowRate, 3000.0, 400.0, LoudnessEngine::kGatingG10, LoudnessEngine::kMeasureSum);
  std::array<WeightingFilter, kMaxChannels> filters;
  for (auto& f : filters) f.Init(WeightingFilter::kLeqK, kLowRate, 300.0, 0, 16000.0, 0);
  const ChannelConfig& config = kChannelConfigs[channels == 1 ? 1 : 0]; // "Left" or "Stereo"
  for (auto _ : state) {
    state.PauseTiming();
    engine.Reset();
    for (auto& f : filters) f.Reset();
    state.ResumeTiming();
    for (size_t n = 0; n < frames; n += kBlock) {
      const double* in[kMaxChannels] = {};
      for (int c = 0; c < channels; ++c) in[c] = planar[static_cast<size_t>(c)].data() + n;
      // Routing 1 is the stereo weight table used by EngineMeter for two channels.
      engine.ProcessBlock(in, static_cast<int>(std::min<size_t>(kBlock, frames - n)), config, 0, true, false,
                          filters.data(), kChannelWeights[1].data());
    }
    benchmark::DoNotOptimize(engine.mPLR);
  }
  state.counters["ns_per_frame"] =
    benchmark::Counter(static_cast<double>(state.iterations() * frames),
                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

double ThreadCpuNs()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // Whole seconds and nanoseconds combined into nanoseconds of CPU time consumed by this thread
  // only.
  return t.tv_sec * 1e9 + t.tv_nsec;
}

// Both meters in turn within each iteration, so a busy machine slows them alike; the ratio is
// libebur128's CPU time over the engine's.
void BM_PairedRatio(benchmark::State& state)
{
  const Programme& p = GetProgramme(static_cast<int>(state.range(0)));
  EngineMeter ours(p);
  EbuMeter ebu(p);
  // Summed over all iterations; the resets fall outside the t0..t2 window and are not counted.
  double oursNs = 0.0, ebuNs = 0.0;
  for (auto _ : state) {
    ours.Reset();
    ebu.Reset();
    const double t0 = ThreadCpuNs();
    ours.Run();
    const double t1 = ThreadCpuNs();
    ebu.Run();
    double i = 0.0, lra = 0.0;
    ebur128_loudness_global(ebu.st, &i);
    ebur128_loudness_range(ebu.st, &lra);
    const double t2 = ThreadCpuNs();
    benchmark::DoNotOptimize(i);
    benchmark::DoNotOptimize(ours.engine.mPLR);
    oursNs += t1 - t0;
    ebuNs += t2 - t1;
  }
  const double frames = static_cast<double>(state.iterations() * p.frames);
  state.counters["engine_ns_per_frame"] = oursNs / frames;
  state.counters["libebur128_ns_per_frame"] = ebuNs / frames;
  // A value above 1 means the engine is faster; for example, 8e9 ns for the peer against 2e9 ns
  // for the engine gives 4.
  state.counters["ratio"] = ebuNs / oursNs;
}

// BM_PairedRatio runs a fixed four iterations, since each one processes the whole programme twice.
// The others run for at least 0.5 s each.
BENCHMARK(BM_PairedRatio)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Engine)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Libebur128)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_EngineLowRate)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Both meters over the same programme once; their readings must agree.
void CompareReadings(int channels)
{
  // Fresh meters run once over the cached programme; nothing here is timed.
  const Programme& p = GetProgramme(channels);
  EngineMeter ours(p);
  EbuMeter ebu(p);
  ours.Run();
  ebu.Run();
  double i = 0, lra = 0, m = 0, s = 0, tp = 0;
  ebur128_loudness_global(ebu.st, &i);
  ebur128_loudness_range(ebu.st, &lra);
  ebur128_loudness_momentary(ebu.st, &m);
  ebur128_loudness_shortterm(ebu.st, &s);
  // tp holds the largest linear true peak over all channels and is converted to dB only when
  // printed.
  for (int c = 0; c < channels; ++c) {
    double t = 0;
    ebur128_true_peak(ebu.st, static_cast<unsigned>(c), &t);
    tp = std::max(tp, t);
  }
  const LoudnessEngine& e = ours.engine;
  std::printf("%2d channels          engine    libebur128  difference\n", channels);
  // The engine's value is shown to one decimal and the peer's to two, with the difference signed.
  std::printf("  integrated (LUFS)  %7.1f  %10.2f  %+6.2f\n", e.GetIntegratedLoudness(), i, e.GetIntegratedLoudness() - i);
  std::printf("  momentary (LUFS)   %7.1f  %10.2f  %+6.2f\n", e.GetMomentary(), m, e.GetMomentary() - m);
  std::printf("  short-term (LUFS)  %7.1f  %10.2f  %+6.2f\n", e.GetShortTerm(), s, e.GetShortTerm() - s);
  std::printf("  range (LU)         %7.1f  %10.2f  %+6.2f\n", e.GetLoudnessRange(), lra, e.GetLoudnessRange() - lra);
  std::printf("  true peak (dBTP)   %7.1f  %10.2f  %+6.2f\n", e.GetTruePeakMax(true), AmplitudeDb(tp),
              e.GetTruePeakMax(true) - AmplitudeDb(tp));
}

// Collects the CPU times (steadier than wall time on a shared machine) for the ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
  // Runs are reported in groups per benchmark, so a median aggregate arrives after the iteration
  // runs and replaces the first one stored for that name.
  void ReportRuns(const std::vector<Run>& runs) override
  {
    // With repetitions the median stands for the benchmark, else its single run.
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration ? !times.count(r.run_name.str()) : r.aggregate_name == "median")
        times[r.run_name.str()] = r.GetAdjustedCPUTime();
    // Output still goes to the console as usual.
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of the first benchmark whose name starts with prefix, or 0.
  double Find(const std::string& prefix) const
  {
    // Names are visited in map order, so the alphabetically first match wins.
    for (const auto& [name, t] : times)
      if (name.rfind(prefix, 0) == 0) return t;
    return 0.0;
  }

  // Keyed by full run name; the times are in each benchmark's unit, which is milliseconds here.
  std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
  // Strips the benchmark flags from argc/argv before anything else runs.
  benchmark::Initialize(&argc, argv);
  // The readings are printed before timing starts, which also builds both programmes ahead of the
  // benchmarks.
  CompareReadings(2);
  CompareReadings(10);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int ch : {2, 10}) {
    // The trailing slash keeps "BM_Engine/" from matching BM_EngineLowRate and ties the match to
    // the exact channel count.
    const double a = reporter.Find("BM_Engine/" + std::to_string(ch) + "/");
    const double b = reporter.Find("BM_Libebur128/" + std::to_string(ch) + "/");
    // Find returns 0 when a benchmark was filtered out, and then the line is skipped.
    if (a > 0.0 && b > 0.0)
      std::printf("%2d channels (CPU time): engine %.1f ns/frame, libebur128 %.1f ns/frame, throughput ratio %.2fx\n", ch,
                  a * 1e6 / (kSeconds * kRate), b * 1e6 / (kSeconds * kRate), b / a);
  }
  benchmark::Shutdown();
  return 0;
}
