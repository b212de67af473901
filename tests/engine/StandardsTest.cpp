// Conformance with the published loudness test signals, generated here.
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Segments = std::vector<std::pair<double, double>>; // seconds, dBFS

// One parametrised integrated-loudness case: tone segments of (seconds, dBFS) played in order, and
// the reading the engine must reach within 0.1.
struct IntegratedCase
{
  const char* name;
  Segments segments;
  double expected;
};

class Tech3341Integrated : public ::testing::TestWithParam<IntegratedCase>
{};

TEST_P(Tech3341Integrated, ReadsExpectedIntegratedLoudness)
{
  EngineHarness h;
  ASSERT_TRUE(h.ok);
  // Segments run back to back through one harness, so the engine integrates the whole sequence,
  // not each tone on its own.
  for (const auto& [seconds, level] : GetParam().segments) h.Tone(seconds, level);
  EXPECT_TRUE(h.engine.HasIntegratedData());
  EXPECT_NEAR(h.engine.GetIntegratedLoudness(), GetParam().expected, 0.1);
}

// Each case's name becomes its test name, so the names must stay unique and be valid test-name
// characters.
INSTANTIATE_TEST_SUITE_P(
  Cases, Tech3341Integrated,
  ::testing::Values(IntegratedCase{"case1", {{20.0, -23.0}}, -23.0},
                    IntegratedCase{"case2", {{20.0, -33.0}}, -33.0},
                    IntegratedCase{"case3", {{10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}}, -23.0},
                    IntegratedCase{"case4",
                                   {{10.0, -72.0}, {10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}, {10.0, -72.0}},
                                   -23.0},
                    IntegratedCase{"case5", {{20.0, -26.0}, {20.1, -20.0}, {20.0, -26.0}}, -23.0}),
  [](const auto& info) { return std::string(info.param.name); });

// After 20 s of a steady tone, the momentary and short-term windows both read the tone level, and
// so do their maxima.
TEST(Tech3341, SteadyToneReadsSameMomentaryAndShortTerm)
{
  for (double level : {-23.0, -33.0}) {
    EngineHarness h;
    h.Tone(20.0, level);
    EXPECT_NEAR(h.engine.GetMomentary(), level, 0.1) << level;
    EXPECT_NEAR(h.engine.GetShortTerm(), level, 0.1) << level;
    EXPECT_NEAR(h.engine.GetMomentaryMax(), level, 0.1) << level;
    EXPECT_NEAR(h.engine.GetShortTermMax(), level, 0.1) << level;
  }
}

// A period equal to the window keeps the windowed power constant once the window is full.
void ExpectConstantWindow(double periodLoud, double periodQuiet, bool momentary)
{
  EngineHarness h;
  const double period = periodLoud + periodQuiet;
  const double loud = std::pow(10.0, -20.0 / 20.0), quiet = std::pow(10.0, -30.0 / 20.0);
  const double w = 2.0 * std::numbers::pi * 1000.0 / 48000.0;
  // Period and loud span are rounded to whole samples so the loud/quiet split repeats exactly; for
  // example, 0.18 + 0.22 s gives 19200 samples per period, the first 8640 of them loud.
  const long periodSamples = std::lround(period * 48000.0), loudSamples = std::lround(periodLoud * 48000.0);
  double lo = 1e9, hi = -1e9;
  h.Run(20 * period,
        [&](int c, long n) { return c < 2 ? (n % periodSamples < loudSamples ? loud : quiet) * std::sin(w * n) : 0.0; },
        [&] {
          // Only readings from a full window count, because a part-filled window would read low
          // while it fills.
          const auto& win = momentary ? h.engine.mMomentary : h.engine.mShortTerm;
          if (!win.full) return;
          const double v = momentary ? h.engine.GetMomentary() : h.engine.GetShortTerm();
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        });
  // The windowed power must sit at -23 within 0.1 across every full-window reading.
  EXPECT_GE(lo, -23.1);
  EXPECT_LE(hi, -22.9);
}

TEST(Tech3341, ShortTermOfBurstSequenceStaysAtTarget)
{
  // 20 periods of 1.34 s at -20 dBFS and 1.66 s at -30 dBFS.
  ExpectConstantWindow(1.34, 1.66, false);
}

TEST(Tech3341, MomentaryOfBurstSequenceStaysAtTarget)
{
  // 20 periods of 0.18 s at -20 dBFS and 0.22 s at -30 dBFS.
  ExpectConstantWindow(0.18, 0.22, true);
}

struct RangeCase
{
  const char* name;
  std::vector<double> levels; // 20 s each
  double expected;
};

// The engine's loudness-range reading is checked against the expected spread of each level
// sequence, within 1.0.
class Tech3342 : public ::testing::TestWithParam<RangeCase>
{};

TEST_P(Tech3342, ReadsExpectedLoudnessRange)
{
  EngineHarness h;
  for (double level : GetParam().levels) h.Tone(20.0, level);
  EXPECT_TRUE(h.engine.HasRangeData());
  EXPECT_NEAR(h.engine.GetLoudnessRange(), GetParam().expected, 1.0);
}

// Each level plays for 20 s; for example, -20 then -30 should read a range of 10.
INSTANTIATE_TEST_SUITE_P(Cases, Tech3342,
                         ::testing::Values(RangeCase{"case1", {-20.0, -30.0}, 10.0},
                                           RangeCase{"case2", {-20.0, -15.0}, 5.0},
                                           RangeCase{"case3", {-40.0, -20.0}, 20.0},
                                           RangeCase{"case4", {-50.0, -35.0, -20.0, -35.0, -50.0}, 15.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TruePeakConformance, InterSampleSineReadsItsTruePeak)
{
  // 12 kHz at 48 kHz, 45 degrees: every sample misses the crest by 3 dB.
  EngineHarness h;
  // The amplitude is -6 dBFS, about 0.501; at a quarter of the rate the samples fall at 45 degrees
  // plus multiples of 90, each at about 0.707 of the amplitude.
  const double a = std::pow(10.0, -6.0 / 20.0);
  const double w = 2.0 * std::numbers::pi * 12000.0 / 48000.0;
  h.Run(1.0, [&](int c, long n) { return c < 2 ? a * std::sin(w * n + std::numbers::pi / 4.0) : 0.0; });
  const double tp = h.engine.GetTruePeakMax(true);
  // The true-peak reading must land between -6.4 and -5.8 dB, near the crest the samples miss.
  EXPECT_LE(tp, -5.8 + 1e-9);
  EXPECT_GE(tp, -6.0 - 0.4);
  EXPECT_DOUBLE_EQ(h.engine.GetSamplePeakMax(true), -9.0);
}

} // namespace
