// Sample peak, true peak and the channel meter ballistics.
#include "EngineHarness.h"
#include "engine/ChannelConfig.h"
#include "engine/ChannelWeights.h"
#include "engine/LoudnessEngine.h"
#include "engine/LoudnessLevels.h"
#include "engine/PeakBallistics.h"
#include "engine/TruePeakDetector.h"
#include "engine/WeightingFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

namespace {

TEST(TruePeakDetector, TablesAndOversamplingByRate)
{
  EXPECT_EQ(std::accumulate(TruePeakDetector::kTableA, TruePeakDetector::kTableA + 48, 0.0), 3.94921875);
  for (int i = 0; i < 48; ++i) EXPECT_EQ(TruePeakDetector::kTableB[i], TruePeakDetector::kTableB[47 - i]);
  struct
  {
    double fs;
    int factor;
    double sum;
  } cases[] = {{44100.0, 4, 3.94921875}, {48000.0, 4, 3.94921875}, {88200.0, 2, 3.958600850717981},
               {96000.0, 2, 3.958600850717981}, {176400.0, 1, 1.0}, {192000.0, 1, 1.0}};
  for (const auto& c : cases) {
    TruePeakDetector d;
    d.Init(c.fs);
    EXPECT_EQ(d.Oversampling(), c.factor) << c.fs;
    EXPECT_NEAR(d.CoefficientSum(), c.sum, 1e-12) << c.fs;
  }
}

TEST(TruePeakDetector, DcReadsItsPhaseGain)
{
  // At 4x the larger phase sum 1.0015869140625, times 4 / 3.94921875; at 2x exactly 1.
  TruePeakDetector d4, d2, d1;
  d4.Init(48000.0);
  d2.Init(96000.0);
  d1.Init(192000.0);
  for (int n = 0; n < 100; ++n) {
    d4.Process(1.0);
    d2.Process(1.0);
    d1.Process(1.0);
  }
  EXPECT_NEAR(d4.currentValue, 1.0015869140625 * 4.0 / 3.94921875, 1e-12);
  EXPECT_NEAR(AmplitudeDb(d4.currentValue), 0.1, 0.05);
  EXPECT_NEAR(AmplitudeDb(d2.currentValue), 0.0, 0.05);
  EXPECT_EQ(d1.currentValue, 1.0);
}

TEST(TruePeakDetector, MatchesInterleavedRingForm)
{
  // The straight reference: each input written L times into a 48-slot ring, phase i summing
  // ring[(w + 1 + j) % 48] * h[j] with j = 47 - i - m * L.
  for (double fs : {48000.0, 96000.0}) {
    TruePeakDetector d;
    d.Init(fs);
    const int L = d.Oversampling();
    const double* h = L == 4 ? TruePeakDetector::kTableA : TruePeakDetector::kTableB;
    const double sum = std::accumulate(h, h + 48, 0.0);
    double ring[48] = {};
    int w = 0;
    unsigned seed = 7;
    int sampleDecides = 0;
    for (int n = 0; n < 500; ++n) {
      seed = seed * 1664525u + 1013904223u;
      // Noise, with lone samples in silence where the filter reads low.
      const double noise = (static_cast<double>(seed >> 8) / 8388608.0) - 1.0;
      const double x = n < 300 ? noise : (n % 50 == 0 ? noise : 0.0);
      const double xs = x * L;
      double c = 0.0;
      for (int i = 0; i < L; ++i) {
        ring[w] = xs;
        double f = 0.0;
        for (int m = 0; m < 48 / L; ++m) {
          const int j = 47 - i - m * L;
          f += ring[(w + 1 + j) % 48] * h[j];
        }
        w = (w + 1) % 48;
        c = std::max(c, std::fabs(f));
      }
      // The filter's output is scaled; the sample's own value is a floor.
      const double expected = std::max(c * (1.0 / sum), std::fabs(x));
      const double value = d.Process(x);
      ASSERT_EQ(value, expected) << fs << " sample " << n;
      // Where the sample was scaled with the filter output and still read no lower, nothing moved.
      const double scaledWithSample = std::max(c, std::fabs(x)) * (1.0 / sum);
      if (scaledWithSample >= std::fabs(x)) {
        ASSERT_EQ(value, scaledWithSample) << fs << " sample " << n;
      } else {
        ++sampleDecides;
      }
    }
    EXPECT_GT(sampleDecides, 0) << fs;
  }
}

TEST(TruePeakDetector, BlockValuesMatchPerSampleProcess)
{
  // Every lane width the processor offers, rates with 4x, 2x and no oversampling, block sizes
  // around the 8-sample lanes; silence, a NaN and a full-scale step in the stream.
  for (bool wide : {false, true}) {
    for (double fs : {48000.0, 96000.0, 192000.0}) {
      TruePeakDetector perSample, block;
      perSample.Init(fs);
      block.Init(fs);
      block.SetWideLanes(wide);
      std::vector<double> x(3000);
      unsigned seed = 3;
      for (size_t n = 0; n < x.size(); ++n) {
        seed = seed * 1664525u + 1013904223u;
        x[n] = n < 40 ? 0.0 : (static_cast<double>(seed >> 8) / 8388608.0) - 1.0;
      }
      x[777] = std::nan("");
      for (size_t n = 1200; n < 1300; ++n) x[n] = 1.0;
      const int sizes[] = {1, 7, 8, 9, 16, 31, 256, 100};
      double values[TruePeakDetector::kMaxBlock];
      size_t n = 0;
      for (int b = 0; n < x.size(); ++b) {
        const int count = static_cast<int>(std::min<size_t>(sizes[b % 8], x.size() - n));
        block.ComputeBlock(x.data() + n, count, values);
        for (int i = 0; i < count; ++i) {
          const double expected = perSample.Process(x[n + i]);
          if (std::isnan(expected))
            ASSERT_TRUE(std::isnan(values[i])) << wide << " " << fs << " sample " << n + i;
          else
            ASSERT_EQ(values[i], expected) << wide << " " << fs << " sample " << n + i;
        }
        block.AcceptRun(values, count);
        n += static_cast<size_t>(count);
      }
      EXPECT_EQ(block.maximum, perSample.maximum) << fs;
      EXPECT_EQ(block.intervalMaximum, perSample.intervalMaximum) << fs;
    }
  }
}

TEST(TruePeakDetector, MaximaAndInterval)
{
  TruePeakDetector d;
  d.Init(48000.0);
  d.Process(0.5);
  for (int n = 0; n < 50; ++n) d.Process(0.0);
  const double max = d.maximum;
  EXPECT_GT(max, 0.5 * 0.9);
  d.intervalMaximum = 0.0;
  d.Process(0.1);
  EXPECT_LT(d.intervalMaximum, max);
  EXPECT_EQ(d.maximum, max);
  d.Reset();
  EXPECT_EQ(d.maximum, 0.0);
  EXPECT_EQ(d.currentValue, 0.0);
}

TEST(LoudnessEngineTruePeak, QuarterRateSineReadsAboveItsSamples)
{
  for (double fs : {44100.0, 48000.0, 96000.0}) {
    LoudnessEngine e;
    ASSERT_TRUE(e.Init(fs, 3000.0, 400.0, 2, 0));
    // Every sample of a quarter-rate sine at 45 degrees misses the crest by 3 dB.
    const double w = std::numbers::pi / 2.0;
    for (int n = 0; n < 20000; ++n) e.ProcessPeaks(Frame(std::sin(w * n + std::numbers::pi / 4.0)), kChannelConfigs[1], 1);
    EXPECT_NEAR(e.GetSamplePeakMax(false), -3.01, 0.01);
    EXPECT_GT(e.GetTruePeakMax(false), e.GetSamplePeakMax(false) + 2.0) << fs;
  }
}

// Two seconds of a stereo signal, by name.
std::vector<std::vector<double>> PeakSignal(const std::string& name, double fs)
{
  const size_t frames = static_cast<size_t>(2.0 * fs);
  std::vector<std::vector<double>> ch(2, std::vector<double>(frames, 0.0));
  const double tau = 2.0 * std::numbers::pi;
  unsigned seed = 4321;
  const auto noise = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (static_cast<double>(seed >> 8) / 8388608.0) - 1.0;
  };
  for (size_t n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n);
    if (name == "lone sample") {
      ch[0][n] = n == 1000 ? 1.0 : 0.0;
      ch[1][n] = n == 5000 ? -0.25 : 0.0;
    } else if (name == "near Nyquist") {
      ch[0][n] = 0.5 * std::sin(tau * 0.47 * t + 0.3);
      ch[1][n] = 0.25 * std::sin(tau * 0.45 * t);
    } else if (name == "quarter rate") {
      ch[0][n] = 0.5 * std::sin(tau * 0.25 * t + std::numbers::pi / 4.0);
      ch[1][n] = 0.3 * std::sin(tau * 0.25 * t);
    } else if (name == "1 kHz") {
      ch[0][n] = 0.7 * std::sin(tau * 1000.0 / fs * t);
      ch[1][n] = -0.7 * std::sin(tau * 1000.0 / fs * t);
    } else if (name == "noise") {
      ch[0][n] = 0.5 * noise();
      ch[1][n] = 0.2 * noise();
    } else if (name == "programme") {
      // Noise and tones at -12 dB whose level steps every half second.
      const double levels[] = {-12.0, -20.0, -15.0, -24.0};
      const double g = std::pow(10.0, levels[(n / static_cast<size_t>(fs / 2)) % 4] / 20.0);
      for (int c = 0; c < 2; ++c) ch[c][n] = g * (0.5 * noise() + 0.5 * std::sin(tau * 220.0 * (c + 1) / fs * t));
    } else if (name == "step") {
      ch[0][n] = n >= 2000 ? 0.8 : 0.0;
      ch[1][n] = n >= 2000 && n < 2003 ? -0.6 : 0.0;
    }
  }
  return ch;
}

struct TruePeakReading
{
  double samplePeak = 0.0;
  double truePeak = 0.0;
};

// The signal through the engine's block feed in true-peak mode, as the plug-in feeds it.
TruePeakReading MeasureTruePeak(const std::vector<std::vector<double>>& ch, double fs)
{
  LoudnessEngine e;
  EXPECT_TRUE(e.Init(fs, 3000.0, 400.0, LoudnessEngine::kGatingG10, LoudnessEngine::kMeasureSum));
  std::array<WeightingFilter, kMaxChannels> filters;
  for (auto& f : filters) EXPECT_TRUE(f.Init(WeightingFilter::kLeqK, fs, 300.0, 0, 16000.0, 0));
  const size_t frames = ch[0].size();
  for (size_t n = 0; n < frames; n += 512) {
    const double* in[kMaxChannels] = {ch[0].data() + n, ch[1].data() + n};
    e.ProcessBlock(in, static_cast<int32_t>(std::min<size_t>(512, frames - n)), kChannelConfigs[0], 1, true, false,
                   filters.data(), kChannelWeights[1].data());
  }
  TruePeakReading r;
  r.samplePeak = e.mSamplePeakMax;
  for (const auto& d : e.mTruePeak) r.truePeak = std::max(r.truePeak, d.maximum);
  return r;
}

TEST(LoudnessEngineTruePeak, NeverBelowTheSamplePeakAndElseUnchanged)
{
  // The maxima these signals read while a sample's own value was scaled down with the filter
  // output, kept to the bit: where that reading was at or above the sample peak, it stays.
  struct
  {
    double fs;
    const char* signal;
    double before;
  } cases[] = {
    {44100.0, "lone sample", 0x1.f8267d16893ep-1}, // read below its samples
    {44100.0, "near Nyquist", 0x1.e21e664272c13p-2}, // read below its samples
    {44100.0, "quarter rate", 0x1.05c55286ebbd2p-1},
    {44100.0, "1 kHz", 0x1.6b573b7ef4102p-1},
    {44100.0, "noise", 0x1.be0b9a9ba9e83p-1},
    {44100.0, "programme", 0x1.4ccfebda171f3p-2},
    {44100.0, "step", 0x1.ceed5011041a2p-1},
    {48000.0, "lone sample", 0x1.f8267d16893ep-1}, // read below its samples
    {48000.0, "near Nyquist", 0x1.e21e66427563fp-2}, // read below its samples
    {48000.0, "quarter rate", 0x1.05c55286ebbd2p-1},
    {48000.0, "1 kHz", 0x1.6b49d85751264p-1},
    {48000.0, "noise", 0x1.be0b9a9ba9e83p-1},
    {48000.0, "programme", 0x1.4e7a5fcd67c36p-2},
    {48000.0, "step", 0x1.ceed5011041a2p-1},
    {96000.0, "lone sample", 0x1.d183d8dddffecp-1}, // read below its samples
    {96000.0, "near Nyquist", 0x1.dd87c129e1505p-2}, // read below its samples
    {96000.0, "quarter rate", 0x1.df9170cfc624p-2},
    {96000.0, "1 kHz", 0x1.675d38a853af5p-1},
    {96000.0, "noise", 0x1.a5c08262a2694p-1},
    {96000.0, "programme", 0x1.4637f11257cfbp-2},
    {96000.0, "step", 0x1.cf28ca476510dp-1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.signal << " at " << c.fs);
    const TruePeakReading r = MeasureTruePeak(PeakSignal(c.signal, c.fs), c.fs);
    EXPECT_GE(r.truePeak, r.samplePeak);
    EXPECT_GE(r.truePeak, c.before);
    if (c.before >= r.samplePeak) {
      EXPECT_EQ(r.truePeak, c.before);
    }
  }
}

TEST(LoudnessEngineTruePeak, SamplePeakModeLeavesDetectorsAlone)
{
  LoudnessEngine e;
  ASSERT_TRUE(e.Init(48000.0, 3000.0, 400.0, 2, 0));
  e.ProcessPeaks(Frame(0.5, -0.25), kChannelConfigs[0], 0);
  EXPECT_EQ(e.GetTruePeakMax(true), -144.0);
  EXPECT_EQ(e.GetTruePeak(true), -144.0);
  EXPECT_EQ(e.GetSamplePeakMax(true), -6.0);
  EXPECT_EQ(e.mSamplePeak, 0.5);
  // Switching back to sample peaks keeps the detectors' last maxima until a reset.
  e.ProcessPeaks(Frame(0.5, -0.25), kChannelConfigs[0], 1);
  const double tp = e.GetTruePeakMax(false);
  EXPECT_GT(tp, -144.0);
  e.ProcessPeaks(Frame(0.0, 0.0), kChannelConfigs[0], 0);
  EXPECT_EQ(e.GetTruePeakMax(false), tp);
  e.ClearIntervalPeaks();
  EXPECT_EQ(e.mSamplePeak, 0.0);
  EXPECT_EQ(e.GetTruePeak(true), -144.0);
  EXPECT_EQ(e.GetTruePeakMax(false), tp);
}

TEST(PeakBallistics, HoldsThreeSecondsThenFallsTwentyDecibelsPerSecond)
{
  const double fs = 1000.0;
  PeakBallistics b;
  b.Init(1.0, 3.0, fs);
  b.Process(1.0);
  EXPECT_EQ(b.meterValue, 1.0);
  EXPECT_EQ(b.phase, 1);
  for (int n = 0; n < 3000; ++n) b.Process(0.0);
  EXPECT_EQ(b.meterValue, 1.0); // still holding after 3 s
  b.Process(0.0);
  EXPECT_EQ(b.phase, 4);
  for (int n = 1; n < 1000; ++n) b.Process(0.0);
  EXPECT_NEAR(AmplitudeDb(b.meterValue), -20.0, 0.05);
  EXPECT_EQ(b.heldMaximum, 1.0);
  EXPECT_EQ(b.followerMaximum, 1.0);
  EXPECT_LT(b.followerState, 0.01); // the follower falls at once, no hold
}

TEST(PeakBallistics, TinyValuesSnapToZero)
{
  PeakBallistics b;
  b.Init(1.0, 0.0, 48000.0);
  b.Process(1e-9);
  EXPECT_EQ(b.meterValue, 0.0);
}

TEST(LoudnessEngineMeters, ChannelMeterAndHeldMaximum)
{
  LoudnessEngine e;
  ASSERT_TRUE(e.Init(48000.0, 3000.0, 400.0, 2, 0));
  e.ProcessPeaks(Frame(1.0, 0.5), kChannelConfigs[0], 0);
  for (int n = 0; n < 3 * 48000; ++n) e.ProcessPeaks(Frame(0.0, 0.0), kChannelConfigs[0], 0);
  EXPECT_EQ(e.GetChannelMeterDb(0), 0.0);
  EXPECT_EQ(e.GetChannelMeterDb(1), -6.0);
  for (int n = 0; n < 48000; ++n) e.ProcessPeaks(Frame(0.0, 0.0), kChannelConfigs[0], 0);
  EXPECT_NEAR(e.GetChannelMeterDb(0), -20.0, 0.1);
  EXPECT_EQ(e.GetChannelMeterDb(10), -144.0);
  EXPECT_EQ(e.GetChannelMeterDb(-1), -144.0);
  EXPECT_EQ(e.mBallistics[0].heldMaximum, 1.0);
  e.ResetChannelMax(0);
  e.ResetChannelMax(10); // ignored
  EXPECT_EQ(e.mBallistics[0].heldMaximum, 0.0);
  EXPECT_EQ(e.mBallistics[1].heldMaximum, 0.5);
}

} // namespace
