// Sample peak, true peak and the channel meter ballistics.
#include "EngineHarness.h"
#include "engine/ChannelConfig.h"
#include "engine/LoudnessEngine.h"
#include "engine/LoudnessLevels.h"
#include "engine/PeakBallistics.h"
#include "engine/TruePeakDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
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
    for (int n = 0; n < 500; ++n) {
      seed = seed * 1664525u + 1013904223u;
      const double x = (static_cast<double>(seed >> 8) / 8388608.0) - 1.0;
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
      const double expected = std::max(c, std::fabs(x)) * (1.0 / sum);
      ASSERT_EQ(d.Process(x), expected) << fs << " sample " << n;
    }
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
