// One sample the meter cannot take as it is (NaN, an infinity, a huge value) in clean audio:
// once it has left the windows, the meter reads what a clean run reads.
#include "TestNames.h"
#include "engine/ChannelConfig.h"
#include "engine/ChannelWeights.h"
#include "engine/LoudnessEngine.h"
#include "engine/WeightingFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr long kPoisonAt = 48000; // 1 s in

// The plug-in's block feed on a -20 dB sine in both stereo slots; one sample of slot 0 can be
// replaced.
struct Meter
{
  explicit Meter(int gating)
  {
    ok = engine.Init(kRate, 3000.0, 400.0, gating, LoudnessEngine::kMeasureSum);
    for (auto& f : filters) ok = f.Init(WeightingFilter::kLeqK, kRate, 300.0, 0, 16000.0, 0) && ok;
  }

  // Feeds up to `until` samples.
  void RunTo(long until, bool poison, double value)
  {
    std::array<std::vector<double>, 2> block{std::vector<double>(kBlock), std::vector<double>(kBlock)};
    const double a = 0.1;
    const double w = 2.0 * std::numbers::pi * 997.0 / kRate;
    while (n < until) {
      const int frames = static_cast<int>(std::min<long>(kBlock, until - n));
      for (int f = 0; f < frames; ++f) {
        block[0][f] = a * std::sin(w * (n + f));
        block[1][f] = a * std::sin(w * (n + f) + 0.5);
        if (poison && n + f == kPoisonAt) block[0][f] = value;
      }
      const double* in[kMaxChannels] = {block[0].data(), block[1].data()};
      engine.ProcessBlock(in, frames, kChannelConfigs[0], 1, true, false, filters.data(),
                          kChannelWeights[1].data());
      n += frames;
    }
  }

  LoudnessEngine engine;
  std::array<WeightingFilter, kMaxChannels> filters;
  long n = 0;
  bool ok = false;
};

struct PoisonCase
{
  double value;
  int gating;
};

class PoisonedSample : public ::testing::TestWithParam<PoisonCase>
{};

TEST_P(PoisonedSample, WindowsReadAsACleanRunOnceItHasLeft)
{
  const PoisonCase pc = GetParam();
  Meter clean(pc.gating), poisoned(pc.gating);
  ASSERT_TRUE(clean.ok && poisoned.ok);
  const bool nonFinite = !std::isfinite(pc.value);

  // Momentary from 1 s after the sample (its 0.4 s window and the filters' tail), short-term
  // from 4 s after it, for 20 s of clean audio.
  for (long t = kPoisonAt + 48000; t <= kPoisonAt + 20 * 48000; t += 4800) {
    clean.RunTo(t, false, 0.0);
    poisoned.RunTo(t, true, pc.value);
    const LoudnessEngine& c = clean.engine;
    const LoudnessEngine& p = poisoned.engine;
    ASSERT_EQ(p.GetMomentary(), c.GetMomentary()) << "at sample " << t;
    ASSERT_NEAR(p.mMomentary.mean, c.mMomentary.mean, c.mMomentary.mean * 1e-6) << "at sample " << t;
    if (t >= kPoisonAt + 4 * 48000) {
      ASSERT_EQ(p.GetShortTerm(), c.GetShortTerm()) << "at sample " << t;
      ASSERT_NEAR(p.mShortTerm.mean, c.mShortTerm.mean, c.mShortTerm.mean * 1e-6) << "at sample " << t;
    }
    // A sample taken as silence leaves the relative-gated integration as it was; a huge one is
    // part of the programme for the hour the integrator keeps.
    if (nonFinite) {
      ASSERT_EQ(p.GetIntegratedLoudness(), c.GetIntegratedLoudness()) << "at sample " << t;
      ASSERT_EQ(p.GetTruePeakMax(true), c.GetTruePeakMax(true));
      ASSERT_EQ(p.GetSamplePeakMax(true), c.GetSamplePeakMax(true));
    }
    // The interval peak starts again at every check, as at every log step.
    if (t > kPoisonAt + 48000)
    {
      ASSERT_EQ(p.GetTruePeak(true), c.GetTruePeak(true)) << "at sample " << t;
    }
    clean.engine.ClearIntervalPeaks();
    poisoned.engine.ClearIntervalPeaks();
    ASSERT_TRUE(std::isfinite(p.mPSR));
  }
  EXPECT_NEAR(clean.engine.GetMomentary(), -20.0, 0.3); // two slots of a -20 dB sine
  for (int c = 0; c < 2; ++c)
    EXPECT_EQ(poisoned.engine.GetChannelMeterDb(c), clean.engine.GetChannelMeterDb(c)) << c;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string GatingName(int gating)
{
  static const char* const kNames[] = {"Off", "G8", "G10", "Dial"};
  return kNames[gating];
}

INSTANTIATE_TEST_SUITE_P(
  Values, PoisonedSample,
  ::testing::Values(PoisonCase{kNaN, LoudnessEngine::kGatingG10}, PoisonCase{kInf, LoudnessEngine::kGatingG10},
                    PoisonCase{-kInf, LoudnessEngine::kGatingOff}, PoisonCase{1e10, LoudnessEngine::kGatingG10},
                    PoisonCase{-3e12, LoudnessEngine::kGatingG8},
                    PoisonCase{std::numeric_limits<double>::max(), LoudnessEngine::kGatingG10},
                    PoisonCase{kNaN, LoudnessEngine::kGatingDial}, PoisonCase{1e10, LoudnessEngine::kGatingDial}),
  [](const ::testing::TestParamInfo<PoisonCase>& info) {
    return SampleValueName(info.param.value) + "_" + GatingName(info.param.gating);
  });

} // namespace
