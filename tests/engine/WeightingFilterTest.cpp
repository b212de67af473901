// Frequency weightings: the K-weighting coefficients, the other curves against their formulas,
// and defined output at every accepted sample rate.
#include "TestNames.h"
#include "engine/Biquad.h"
#include "engine/SampleRateRange.h"
#include "engine/WeightingFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Steady-state gain in dB of the filter for a sine of frequency f.
double ResponseDb(WeightingFilter& w, double fs, double f)
{
  // Half a second is discarded so the start-up transient does not count.
  const long settle = static_cast<long>(fs * 0.5);
  const long periods = std::max(1L, std::lround(f)); // about one second of whole periods
  // For example round(997 × 48000 / 997) = 48000 samples at 997 Hz.
  const long count = std::lround(periods * fs / f);
  double sum = 0.0;
  for (long n = 0; n < settle + count; ++n) {
    const double y = w.Process(std::sin(2.0 * kPi * f * n / fs));
    if (n >= settle) sum += y * y;
  }
  // A unit sine has mean square 1/2, so 2 × sum / count is the squared gain, and 10·log10 gives
  // dB.
  return 10.0 * std::log10(2.0 * sum / count);
}

double CurveA(double f)
{
  const double f2 = f * f;
  // Adding 2.0 dB brings this A-weighting magnitude to about 0 dB at 1 kHz; B and C below add 0.17
  // and 0.06 dB to the same end.
  return 20.0 * std::log10(12194.0 * 12194.0 * f2 * f2 /
                           ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
                            (f2 + 12194.0 * 12194.0))) +
         2.0;
}

double CurveB(double f)
{
  const double f2 = f * f;
  return 20.0 * std::log10(12194.0 * 12194.0 * f2 * f /
                           ((f2 + 20.6 * 20.6) * std::sqrt(f2 + 158.5 * 158.5) * (f2 + 12194.0 * 12194.0))) +
         0.17;
}

double CurveC(double f)
{
  const double f2 = f * f;
  return 20.0 * std::log10(12194.0 * 12194.0 * f2 / ((f2 + 20.6 * 20.6) * (f2 + 12194.0 * 12194.0))) + 0.06;
}

// The 468 curve lowered by 5.6 dB, as the M weighting is defined.
double CurveM(double f)
{
  const double h1 = -4.737338981378384e-24 * std::pow(f, 6) + 2.043828333606125e-15 * std::pow(f, 4) -
                    1.363894795463638e-7 * f * f + 1.0;
  const double h2 = 1.306612257412824e-19 * std::pow(f, 5) - 2.118150887518656e-11 * std::pow(f, 3) +
                    5.559488023498642e-4 * f;
  // sqrt(h1² + h2²) is the magnitude of h1 + j·h2, so r is a magnitude ratio.
  const double r = 1.246332637532143e-4 * f / std::sqrt(h1 * h1 + h2 * h2);
  return 18.2 + 20.0 * std::log10(r) - 5.6;
}

TEST(WeightingFilter, KWeightingCoefficientsAt48kMatchPublishedValues)
{
  WeightingFilter w;
  ASSERT_TRUE(w.Init(WeightingFilter::kLeqK, 48000.0, 300.0, 0, 16000.0, 0));
  const KBiquad& s = w.KHighShelf();
  // The high-shelf section must match to 1e-12; the second section, the high-pass, has numerator
  // 1, -2, 1.
  EXPECT_NEAR(s.b0, 1.53512485958697, 1e-12);
  EXPECT_NEAR(s.b1, -2.69169618940638, 1e-12);
  EXPECT_NEAR(s.b2, 1.19839281085285, 1e-12);
  EXPECT_NEAR(s.a1, -1.69065929318241, 1e-12);
  EXPECT_NEAR(s.a2, 0.73248077421585, 1e-12);
  const KBiquad& h = w.KHighPass();
  EXPECT_NEAR(h.b0, 1.0, 1e-12);
  EXPECT_NEAR(h.b1, -2.0, 1e-12);
  EXPECT_NEAR(h.b2, 1.0, 1e-12);
  EXPECT_NEAR(h.a1, -1.99004745483398, 1e-12);
  EXPECT_NEAR(h.a2, 0.99007225036621, 1e-12);
}

TEST(WeightingFilter, KWeightingRaises997HzBySectionsLessCalibration)
{
  WeightingFilter w;
  ASSERT_TRUE(w.Init(WeightingFilter::kLeqK, 48000.0, 300.0, 0, 16000.0, 0));
  // The expected 997 Hz gain is 0.691 - 0.671 = 0.02 dB, to within 0.005 dB.
  EXPECT_NEAR(ResponseDb(w, 48000.0, 997.0), 0.691 - 0.671, 0.005);
}

struct CurveCase
{
  int mode;
  double fs;
  double (*curve)(double);
  double tolerance;
};

class WeightingCurve : public ::testing::TestWithParam<CurveCase>
{};

TEST_P(WeightingCurve, FollowsItsFormula)
{
  const CurveCase& c = GetParam();
  for (double f : {63.0, 250.0, 1000.0, 4000.0, 8000.0, 12500.0, 16000.0}) {
    WeightingFilter w;
    // A fresh filter per frequency, so no state from the previous tone leaks in.
    ASSERT_TRUE(w.Init(c.mode, c.fs, 300.0, 0, 16000.0, 0));
    EXPECT_NEAR(ResponseDb(w, c.fs, f), c.curve(f), c.tolerance) << "mode " << c.mode << " at " << f << " Hz";
  }
}

INSTANTIATE_TEST_SUITE_P(Curves, WeightingCurve,
                         ::testing::Values(CurveCase{WeightingFilter::kLeqA, 48000.0, CurveA, 0.3},
                                           CurveCase{WeightingFilter::kLeqA, 44100.0, CurveA, 0.3},
                                           CurveCase{WeightingFilter::kLeqB, 48000.0, CurveB, 0.3},
                                           CurveCase{WeightingFilter::kLeqC, 48000.0, CurveC, 0.3},
                                           CurveCase{WeightingFilter::kLeqM, 48000.0, CurveM, 0.5}),
                         [](const ::testing::TestParamInfo<CurveCase>& info) {
                           // Mode name, an underscore and the rate; the two A cases differ only by
                           // rate, which keeps the names unique.
                           return WeightingModeName(info.param.mode) + "_" +
                                  std::to_string(static_cast<int>(info.param.fs));
                         });

TEST(WeightingFilter, LeqA3IsLeqAThreeDecibelsUp)
{
  WeightingFilter a, a3;
  ASSERT_TRUE(a.Init(WeightingFilter::kLeqA, 48000.0, 300.0, 0, 16000.0, 0));
  ASSERT_TRUE(a3.Init(WeightingFilter::kLeqA3, 48000.0, 300.0, 0, 16000.0, 0));
  // At 1 kHz the two must differ by 3 dB to within 1e-9.
  EXPECT_NEAR(ResponseDb(a3, 48000.0, 1000.0) - ResponseDb(a, 48000.0, 1000.0), 3.0, 1e-9);
}

TEST(WeightingFilter, OffAndUnknownModesPassUnchanged)
{
  // 0 is off and 8 and -1 lie outside the modes, yet all three must return every input bit-exact,
  // 1e-30 included.
  for (int mode : {0, 8, -1}) {
    WeightingFilter w;
    ASSERT_TRUE(w.Init(mode, 48000.0, 300.0, 0, 16000.0, 0));
    for (double x : {0.0, 0.25, -1.0, 1e-30}) EXPECT_EQ(w.Process(x), x) << mode;
  }
}

TEST(WeightingFilter, CustomSlopeSelectsSectionCount)
{
  // One section per corner falls 12 dB per octave far from the corner, two fall 24.
  for (int slope : {0, 1}) {
    WeightingFilter w;
    ASSERT_TRUE(w.Init(WeightingFilter::kCustom, 48000.0, 1000.0, slope, 22000.0, slope));
    // 125 and 250 Hz are an octave apart, three and two octaves below the 1000 Hz corner.
    const double drop = ResponseDb(w, 48000.0, 250.0) - ResponseDb(w, 48000.0, 125.0);
    EXPECT_NEAR(drop, slope ? 24.0 : 12.0, 1.0) << slope;
  }
}

TEST(Biquad, TwiceRateLowPassSettlesToOneOnConstantInput)
{
  Biquad b;
  b.Design(Biquad::kLowPass2x, 12400.0, 0.48, 0.0, 48000.0);
  double y = 0.0;
  for (int n = 0; n < 2000; ++n) y = b.Process(1.0);
  // After 2000 constant samples the output must sit at 1.0, so the DC gain is unity.
  EXPECT_NEAR(y, 1.0, 1e-9);
}

TEST(Biquad, CornerAboveNyquistIsPulledBelowIt)
{
  Biquad a, b;
  a.Design(Biquad::kHighShelf, 30000.0, 0.7, 12.0, 48000.0);
  b.Design(Biquad::kHighShelf, 23999.0, 0.7, 12.0, 48000.0);
  // At 48 kHz a 30 kHz corner gives the same b0 and a2 as 23999 Hz, just under the 24 kHz Nyquist
  // limit.
  EXPECT_EQ(a.b0, b.b0);
  EXPECT_EQ(a.a2, b.a2);
}

TEST(WeightingFilter, EveryModeStaysFiniteAtEveryAcceptedRate)
{
  // Leq(M) above 192 kHz used to run undesigned sections (a0 = 0); low rates push corners to
  // the Nyquist limit. Neither may produce NaN or infinity.
  for (double fs : {8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0,
                    192000.0, 352800.0, 384000.0, 768000.0}) {
    for (int mode = 0; mode <= 7; ++mode) {
      WeightingFilter w;
      // Extreme custom corners of 22000 and 10 Hz with slope 1, far above Nyquist at 8 kHz.
      ASSERT_TRUE(w.Init(mode, fs, 22000.0, 1, 10.0, 1));
      bool finite = true;
      for (int n = 0; n < 4000 && finite; ++n) finite = std::isfinite(w.Process(n == 0 ? 1.0 : std::sin(0.3 * n)));
      EXPECT_TRUE(finite) << "mode " << mode << " at " << fs;
    }
  }
  WeightingFilter m;
  ASSERT_TRUE(m.Init(WeightingFilter::kLeqM, 384000.0, 300.0, 0, 16000.0, 0));
  // At 384 kHz the M filter reports a 6.3 dB calibration and still reads -5.6 dB at 1 kHz, within
  // 0.5 dB.
  EXPECT_EQ(m.CalibrationDb(), 6.3);
  EXPECT_NEAR(ResponseDb(m, 384000.0, 1000.0), -5.6, 0.5);
}

TEST(WeightingFilter, RefusesUnusableSampleRatesAndCorners)
{
  WeightingFilter w;
  ASSERT_TRUE(w.Init(WeightingFilter::kLeqK, 48000.0, 300.0, 0, 16000.0, 0));
  // Zero, negative, NaN, infinite, 1 Hz and 1e9 Hz must be refused both by Init and by
  // IsSupportedSampleRate.
  for (double fs : {0.0, -48000.0, std::nan(""), double(INFINITY), 1.0, 1e9}) {
    EXPECT_FALSE(w.Init(WeightingFilter::kLeqA, fs, 300.0, 0, 16000.0, 0)) << fs;
    EXPECT_FALSE(IsSupportedSampleRate(fs));
  }
  EXPECT_EQ(w.Mode(), WeightingFilter::kLeqK); // a refused set-up keeps the old design
  // A NaN corner is refused outright, while finite corners out of range are accepted.
  EXPECT_FALSE(w.Init(WeightingFilter::kCustom, 48000.0, std::nan(""), 0, 16000.0, 0));
  EXPECT_TRUE(w.Init(WeightingFilter::kCustom, 48000.0, -5.0, 0, 1e6, 0)); // held to 10..22000 Hz
  for (int n = 0; n < 1000; ++n) ASSERT_TRUE(std::isfinite(w.Process(std::sin(0.1 * n))));
}

TEST(WeightingFilter, ResetClearsStateButKeepsDesign)
{
  WeightingFilter w;
  ASSERT_TRUE(w.Init(WeightingFilter::kLeqK, 48000.0, 300.0, 0, 16000.0, 0));
  const double first = w.Process(1.0);
  for (int n = 0; n < 100; ++n) w.Process(0.5);
  w.Reset();
  // Reset returns to the state right after Init, so the first output repeats exactly.
  EXPECT_EQ(w.Process(1.0), first);
}

} // namespace
