// The building blocks of the loudness measurement.
#include "engine/GatedIntegrator.h"
#include "engine/LoudnessLevels.h"
#include "engine/LoudnessRangeHistogram.h"
#include "engine/MeanSquareWindow.h"
#include "engine/PeakFollower.h"
#include "engine/RingDelay.h"
#include "engine/WindowPeakTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numeric>
#include <vector>
#include <algorithm>

namespace {

// Inverse of LoudnessLevel: returns the mean square whose loudness is levelL, so PowerOf(-0.691)
// is 1.0 and tests can feed blocks at chosen levels.
double PowerOf(double levelL) { return std::pow(10.0, (levelL + 0.691) / 10.0); }

TEST(LoudnessLevels, FloorsAndRounding)
{
  // Zero, and a value just above it, land on the -144 floor instead of negative infinity; a mean
  // square of 1.0 reads -0.691 here but 0 on PlainLevel, so only LoudnessLevel carries that
  // offset.
  EXPECT_EQ(LoudnessLevel(0.0), -144.0);
  EXPECT_EQ(LoudnessLevel(4.667e-15), -144.0);
  EXPECT_NEAR(LoudnessLevel(1.0), -0.691, 1e-12);
  EXPECT_EQ(PlainLevel(1.0), 0.0);
  EXPECT_EQ(AmplitudeDb(6.309e-8), -144.0);
  EXPECT_NEAR(AmplitudeDb(-0.5), -6.0206, 1e-4);
  EXPECT_EQ(ShownLoudness(-144.0), -143.3);
  // Round1 keeps one decimal and sends halves upward: -0.05 becomes 0.0 and 2.25 becomes 2.3.
  EXPECT_EQ(Round1(-0.05), 0.0);
  EXPECT_EQ(Round1(-0.06), -0.1);
  EXPECT_EQ(Round1(2.25), 2.3);
}

TEST(MeanSquareWindow, MeanCoversExactlyTheLastLengthValues)
{
  MeanSquareWindow w;
  // 400 ms at 48 kHz is 0.4 × 48000 = 19200 values.
  w.Init(400.0, 48000.0);
  ASSERT_EQ(w.length, 19200);
  // Reference model: a deque of exactly the last 19200 inputs, whose plain average the window's
  // mean must match.
  std::deque<double> last;
  unsigned seed = 1;
  int ticks = 0;
  for (int n = 0; n < 50000; ++n) {
    // Fixed-seed linear congruential generator; the top 24 bits of the state over 2^24 give values
    // in [0, 1).
    seed = seed * 1103515245u + 12345u;
    const double v = (seed >> 8) / 16777216.0;
    w.Process(v);
    last.push_back(v);
    if (last.size() > 19200) last.pop_front();
    ticks += w.tick;
    // full switches on exactly when the 19200th value arrives, at index 19199, and not one value
    // earlier.
    if (n == 19198) {
      EXPECT_EQ(w.full, 0);
    }
    if (n == 19199) {
      EXPECT_EQ(w.full, 1);
    }
  }
  EXPECT_NEAR(w.mean, std::accumulate(last.begin(), last.end(), 0.0) / 19200.0, 1e-9);
  // One tick per 4800 values, so 50000 values give 10 ticks.
  EXPECT_EQ(ticks, 50000 / 4800);
  EXPECT_EQ(w.mHasData, 1);
  EXPECT_GE(w.max, w.mean);
}

TEST(MeanSquareWindow, SumNeverGoesNegativeAfterSignal)
{
  MeanSquareWindow w;
  // 10 ms gives a 480-value window; the alternating inputs leave rounding error in the running
  // sum, which the zeros after them must not push below zero.
  w.Init(10.0, 48000.0);
  for (int n = 0; n < 480; ++n) w.Process(n % 2 ? 1e-3 : 0.7);
  for (int n = 0; n < 2000; ++n) {
    w.Process(0.0);
    ASSERT_GE(w.Sum(), 0.0);
  }
  EXPECT_NEAR(w.mean, 0.0, 1e-15);
  w.Reset();
  // Reset clears both mHasData and the remembered max.
  EXPECT_EQ(w.mHasData, 0);
  EXPECT_EQ(w.max, 0.0);
}

// A value far above the rest must not leave its rounding in the sum once it has left the window:
// the sum is exact again at the value after it, per sample and in runs.
TEST(MeanSquareWindow, RecoversOnceAHugeValueHasLeft)
{
  // At 1e33 the 0.01 values are far below a double's precision beside the spike, so any residue
  // left in a running sum would swamp the expected 0.01.
  for (double huge : {1e10, 1e20, 1e33}) {
    MeanSquareWindow single, a, b;
    single.Init(10.0, 48000.0); // 480 values
    a.Init(10.0, 48000.0);
    b.Init(25.0, 48000.0); // 1200 values
    std::vector<double> values(4000, 0.01);
    values[1000] = huge;
    for (double v : values) single.Process(v);
    // Runs that end where a hop does, as the block feed cuts them.
    for (size_t n = 0; n < values.size();) {
      // Each run is at most 37 values and never crosses the next hop of either window, so both
      // windows get the same slice and Settle runs at each boundary.
      const size_t run = std::min<size_t>({37, values.size() - n, static_cast<size_t>(a.SamplesToHop()),
                                           static_cast<size_t>(b.SamplesToHop())});
      MeanSquareWindow::AccumulateRuns(a, b, values.data() + n, static_cast<int32_t>(run));
      a.Settle();
      b.Settle();
      n += run;
    }
    EXPECT_NEAR(single.mean, 0.01, 1e-15) << huge;
    EXPECT_NEAR(a.mean, 0.01, 1e-15) << huge;
    EXPECT_NEAR(b.mean, 0.01, 1e-15) << huge;
    // While the spike sat in a's window its mean was (huge + 479 × 0.01) / 480, which is huge /
    // 480 to within 1e-12 of huge.
    EXPECT_NEAR(a.max, huge / 480.0, huge * 1e-12) << huge;
  }
}

TEST(GatedIntegrator, RecoversOnceAHugeBlockHasLeft)
{
  GatedIntegrator g;
  // Capacity of 4 blocks and both gates at -144: nothing is gated and only the newest 4 count, so
  // after 9 blocks the 1e30 block has been overwritten and both results are back at -20.
  g.Init(4, -144.0, -144.0);
  for (int i = 0; i < 4; ++i) g.AddBlock(PowerOf(-20.0));
  g.AddBlock(1e30);
  for (int i = 0; i < 4; ++i) g.AddBlock(PowerOf(-20.0));
  EXPECT_NEAR(g.absoluteGatedLoudness, -20.0, 1e-9);
  EXPECT_NEAR(g.integratedLoudness, -20.0, 1e-9);
}

TEST(GatedIntegrator, AbsoluteGateSkipsSilenceWhileOffCountsIt)
{
  GatedIntegrator gated, off;
  gated.Init(36000, -70.0, -10.0);
  off.Init(36000, -144.0, -144.0);
  for (int i = 0; i < 10; ++i) {
    gated.AddBlock(PowerOf(-20.0));
    off.AddBlock(PowerOf(-20.0));
  }
  const double before = gated.integratedLoudness;
  EXPECT_NEAR(before, -20.0, 1e-9);
  for (int i = 0; i < 10; ++i) {
    gated.AddBlock(0.0);
    off.AddBlock(0.0);
  }
  // Silent blocks fall under the absolute gate and are not stored; in off, 10 silent blocks halve
  // the mean power, costing 10·log10(2) ≈ 3.01 dB.
  EXPECT_EQ(gated.integratedLoudness, before);
  EXPECT_EQ(gated.StoredBlocks(), 10);
  EXPECT_EQ(off.StoredBlocks(), 20);
  EXPECT_NEAR(off.integratedLoudness, -20.0 - 3.0103, 1e-3);
}

TEST(GatedIntegrator, RelativeGateDropsQuietBlocks)
{
  GatedIntegrator g;
  g.Init(36000, -70.0, -10.0);
  for (int i = 0; i < 10; ++i) g.AddBlock(PowerOf(-20.0));
  for (int i = 0; i < 10; ++i) g.AddBlock(PowerOf(-40.0)); // below -20 - 3 - 10
  EXPECT_NEAR(g.integratedLoudness, -20.0, 1e-9);
  // The absolute-gated value averages the power of all 20 blocks, about -23; the relative
  // threshold 10 below that excludes the -40 blocks.
  EXPECT_NEAR(g.absoluteGatedLoudness, LoudnessLevel((PowerOf(-20.0) + PowerOf(-40.0)) / 2.0), 1e-9);
}

TEST(GatedIntegrator, ForgetsOldestBlocksAfterOneHour)
{
  GatedIntegrator g;
  g.Init(36000, -70.0, -10.0);
  for (int i = 0; i < 36000; ++i) g.AddBlock(PowerOf(-30.0));
  EXPECT_EQ(g.wrapped, 1);
  EXPECT_EQ(g.position, 0);
  EXPECT_TRUE(g.HasData());
  for (int i = 0; i < 18000; ++i) g.AddBlock(PowerOf(-24.0));
  // 18000 new blocks have replaced the oldest half, so the power mean is half -30 and half -24;
  // 18000 more replace the rest.
  EXPECT_NEAR(g.integratedLoudness, LoudnessLevel((PowerOf(-30.0) + PowerOf(-24.0)) / 2.0), 1e-6);
  for (int i = 0; i < 18000; ++i) g.AddBlock(PowerOf(-24.0));
  EXPECT_NEAR(g.integratedLoudness, -24.0, 1e-6);
}

TEST(LoudnessRangeHistogram, FewValuesGiveZeroRange)
{
  LoudnessRangeHistogram r;
  // Capacity, absolute gate, relative gate, then the low and high percentiles; Add takes a power,
  // and 10^(-23/10) reads -23 with no 0.691 offset.
  r.Init(36000, -70.0, -20.0, 10.0, 95.0);
  r.Add(std::pow(10.0, -23.0 / 10.0));
  EXPECT_EQ(r.LRA, 0.0);
  EXPECT_EQ(r.low, r.high);
  // Only within 0.1 of -23, because levels are kept in 0.1 dB bins.
  EXPECT_NEAR(r.low, -23.0, 0.1);
  EXPECT_TRUE(r.HasData());
}

TEST(LoudnessRangeHistogram, LevelsAboveTopCountInTopBin)
{
  LoudnessRangeHistogram r;
  r.Init(36000, -70.0, -20.0, 10.0, 95.0);
  r.Add(std::pow(10.0, 45.0 / 10.0));
  EXPECT_NEAR(r.high, 30.0, 1e-9);
}

TEST(LoudnessRangeHistogram, GatesAndPercentiles)
{
  LoudnessRangeHistogram r;
  r.Init(36000, -70.0, -20.0, 10.0, 95.0);
  r.Add(1e-9); // -90: below the absolute gate, not stored
  EXPECT_FALSE(r.HasData());
  for (int i = 0; i < 100; ++i) r.Add(std::pow(10.0, (-30.0 + 0.1 * i) / 10.0));
  for (int i = 0; i < 50; ++i) r.Add(std::pow(10.0, -60.0 / 10.0)); // below the relative gate
  // 100 values from -30.0 to -20.1: 10th and 95th percentile of the gated list.
  EXPECT_NEAR(r.low, -30.0 + 0.1 * 10, 0.1 + 1e-9);
  EXPECT_NEAR(r.high, -30.0 + 0.1 * 94, 0.1 + 1e-9);
  // With 100 gated values the indices are floor(99 × 0.10 + 0.5) = 10 and floor(99 × 0.95 + 0.5) =
  // 94, giving -29.0 and -20.6 and an LRA of 8.4.
  EXPECT_NEAR(r.LRA, 8.4, 0.2);
}

TEST(LoudnessRangeHistogram, WithoutRelativeGateEveryStoredValueCounts)
{
  LoudnessRangeHistogram r;
  // A relative gate of -144 turns it off, so the -60 values are kept: index 10 of 100 falls among
  // them and index 94 among the -20 values.
  r.Init(36000, -70.0, -144.0, 10.0, 95.0);
  for (int i = 0; i < 50; ++i) r.Add(std::pow(10.0, -60.0 / 10.0));
  for (int i = 0; i < 50; ++i) r.Add(std::pow(10.0, -20.0 / 10.0));
  EXPECT_NEAR(r.low, -60.0, 0.1);
  EXPECT_NEAR(r.high, -20.0, 0.1);
}

TEST(LoudnessRangeHistogram, OldestEntriesLeaveAfterCapacity)
{
  LoudnessRangeHistogram r;
  r.Init(100, -70.0, -20.0, 10.0, 95.0);
  for (int i = 0; i < 100; ++i) r.Add(std::pow(10.0, (i % 2 ? -40.0 : -30.0) / 10.0));
  EXPECT_NEAR(r.LRA, 10.0, 0.1);
  // With capacity 100 these push out every -30 and -40 value.
  for (int i = 0; i < 100; ++i) r.Add(std::pow(10.0, -25.0 / 10.0));
  EXPECT_EQ(r.LRA, 0.0);
  EXPECT_NEAR(r.absoluteGatedLevel, -25.0, 0.1);
}

// The range statistics against a plain rebuild from the stored values at every step: sort the
// values above the relative gate and index them. Small capacities make the ring wrap often.
struct RangeCase
{
  int32_t capacity;
  double relativeGate, lowPercentile, highPercentile;
};

TEST(LoudnessRangeHistogram, MatchesSortedListOfGatedValues)
{
  // Capacities 1 and 7 wrap constantly, 300 with gate -144 checks the ungated path, and
  // percentiles 0 and 100 check the extremes.
  const RangeCase cases[] = {{7, -20.0, 10.0, 95.0}, {50, -20.0, 10.0, 95.0}, {300, -144.0, 10.0, 95.0},
                             {64, -8.0, 0.0, 100.0}, {1, -20.0, 10.0, 95.0}};
  for (const RangeCase& c : cases) {
    LoudnessRangeHistogram r;
    r.Init(c.capacity, -70.0, c.relativeGate, c.lowPercentile, c.highPercentile);
    std::deque<int32_t> stored;
    uint32_t seed = 5;
    for (int i = 0; i < 900; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // Mostly a programme's spread, some silence, some far above the top bin.
      const double level = i % 97 == 3 ? 45.0 : -95.0 + 90.0 * (seed >> 8) / 16777216.0;
      const double x = std::pow(10.0, level / 10.0);
      const double lx = PlainLevel(x);
      r.Add(x);
      // The histogram does not store values under the absolute gate either, so the model skips
      // them before its deque.
      if (lx < -70.0) continue;
      // Clamp to -70..30, then truncate (level + 70) × 10 to a bin from 0 to 1000; for example
      // -23.47 gives 465, read back as -23.5.
      stored.push_back(std::clamp(static_cast<int32_t>((std::clamp(lx, -70.0, 30.0) + 70.0) * 10.0), 0, 1000));
      if (static_cast<int32_t>(stored.size()) > c.capacity) stored.pop_front();
      // The gate from the histogram's own running power sum.
      const double threshold = c.relativeGate + PlainLevel(r.powerSum / static_cast<double>(stored.size()));
      std::vector<double> gated;
      for (const int32_t b : stored)
        if (c.relativeGate < -140.0 || b / 10.0 - 70.0 >= threshold) gated.push_back(b / 10.0 - 70.0);
      std::sort(gated.begin(), gated.end());
      if (gated.empty()) continue;
      const auto at = [&](double pct) {
        // Nearest rank with halves rounded up, so pct 0 picks the smallest value and pct 100 the
        // largest.
        const auto k = static_cast<size_t>(std::floor((static_cast<double>(gated.size()) - 1) * pct / 100.0 + 0.5));
        return gated[k];
      };
      // Exact equality: the histogram must reproduce this model bit for bit.
      ASSERT_EQ(r.relativeThreshold, threshold) << c.capacity << " step " << i;
      ASSERT_EQ(r.low, at(c.lowPercentile)) << c.capacity << " step " << i;
      ASSERT_EQ(r.high, at(c.highPercentile)) << c.capacity << " step " << i;
      ASSERT_EQ(r.LRA, Round1(std::max(r.high - r.low, 0.0)));
    }
  }
}

TEST(WindowPeakTracker, MaximumOfMovingWindow)
{
  WindowPeakTracker t;
  // A 3-entry window: after 0, -10, -20, -30 the 0 has left and the largest remaining is -10.
  t.Init(3);
  for (double x : {0.0, -10.0, -20.0, -30.0}) t.Add(x);
  EXPECT_NEAR(t.GetMaxDb(false), -10.0, 0.1);
  EXPECT_NEAR(t.GetMaxDb(true), -10.0, 1e-9);
  t.Add(-40.0);
  t.Add(-50.0);
  EXPECT_NEAR(t.GetMaxDb(true), -30.0, 1e-9);
  t.Add(-144.0);
  t.Add(-144.0);
  t.Add(-144.0);
  EXPECT_NEAR(t.GetMaxDb(true), -144.0, 1e-9);
}

TEST(PeakFollower, InstantAttackThenRelease)
{
  // The two calls trace a jump straight to the magnitude 0.8, then a fall to 0.4 on the next
  // silent sample, while largest keeps 0.8.
  PeakFollower f{0.0, 0.5, 0.0, 0.0};
  EXPECT_EQ(f.Process(-0.8), 0.8);
  EXPECT_DOUBLE_EQ(f.Process(0.0), 0.4);
  EXPECT_EQ(f.largest, 0.8);
}

TEST(RingDelay, DelaysByLength)
{
  RingDelay d;
  d.Init(128);
  EXPECT_EQ(d.Process(5.0), 5.0); // length 0 passes through
  d.SetLength(3);
  // After SetLength(3) the first three outputs are zeros and the fourth call returns the first
  // input.
  EXPECT_EQ(d.Process(1.0), 0.0);
  EXPECT_EQ(d.Process(2.0), 0.0);
  EXPECT_EQ(d.Process(3.0), 0.0);
  EXPECT_EQ(d.Process(4.0), 1.0);
  EXPECT_EQ(d.Process(5.0), 2.0);
  d.SetLength(1000);
  // A length beyond the 128 capacity is held to 128.
  EXPECT_EQ(d.length, 128);
}

} // namespace
