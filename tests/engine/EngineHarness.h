#pragma once
// Drives the engine the way the plug-in's block path does: peaks on the plain values, then the
// weighting filters, the channel weights and the loudness feed, sample by sample.
#include "engine/ChannelConfig.h"
#include "engine/ChannelWeights.h"
#include "engine/LoudnessEngine.h"
#include "engine/WeightingFilter.h"

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

// One sample of the ten slots with the first two set.
inline std::array<double, kMaxChannels> Frame(double a, double b = 0.0)
{
  std::array<double, kMaxChannels> f{};
  f[0] = a;
  f[1] = b;
  return f;
}

struct HarnessSettings
  {
  double sampleRate = 48000.0;
  int wfilterMode = WeightingFilter::kLeqK;
  int gatingMode = LoudnessEngine::kGatingG10;
  double momentaryMs = 400.0;
  double shortTermMs = 3000.0;
  int measurementMode = LoudnessEngine::kMeasureSum;
  int channelConfig = 0; // "Stereo"
  int routing = 1;       // "2.0 Stereo"
  int peakMode = 1;
};

struct EngineHarness
{
  using Settings = HarnessSettings;


  explicit EngineHarness(const Settings& s = Settings()) : settings(s)
  {
    ok = engine.Init(s.sampleRate, s.shortTermMs, s.momentaryMs, s.gatingMode, s.measurementMode);
    for (auto& f : filters) ok = f.Init(s.wfilterMode, s.sampleRate, 300.0, 0, 16000.0, 0) && ok;
  }

  void Feed(const std::array<double, kMaxChannels>& x, bool measuring = true)
  {
    const ChannelConfig& config = kChannelConfigs[settings.channelConfig];
    engine.ProcessPeaks(x, config, settings.peakMode);
    std::array<double, kMaxChannels> v{};
    for (int i = 0; i < kMaxChannels; ++i)
      if (config.enable[i]) v[i] = filters[i].Process(x[i]);
    const int mode = settings.wfilterMode;
    if (mode >= 1 && mode <= 4)
      for (int i = 0; i < kMaxChannels; ++i) v[i] *= kChannelWeights[settings.routing][i];
    else if (mode == 5)
      for (int i = 0; i < kMaxChannels; ++i) v[i] *= kChannelWeightsLeqM[settings.routing][i];
    engine.ProcessLoudness(v, config, settings.peakMode, measuring, 0.0, mode == 5);
  }

  // Feeds `seconds` of a signal given per channel and sample index; calls `each` after every
  // sample when given.
  void Run(double seconds, const std::function<double(int channel, long n)>& signal,
           const std::function<void()>& each = nullptr)
  {
    const long count = std::lround(seconds * settings.sampleRate);
    std::array<double, kMaxChannels> x{};
    for (long n = 0; n < count; ++n, ++samples) {
      for (int c = 0; c < kMaxChannels; ++c) x[c] = signal(c, samples);
      Feed(x);
      if (each) each();
    }
  }

  // A 1 kHz sine of the given peak level on the first `channels` slots.
  void Tone(double seconds, double dBFS, int channels = 2, double freq = 1000.0)
  {
    const double a = std::pow(10.0, dBFS / 20.0);
    const double w = 2.0 * std::numbers::pi * freq / settings.sampleRate;
    Run(seconds, [&](int c, long n) { return c < channels ? a * std::sin(w * n) : 0.0; });
  }

  Settings settings;
  LoudnessEngine engine;
  std::array<WeightingFilter, kMaxChannels> filters;
  long samples = 0;
  bool ok = false;
};
