// The window peak's bin taken from the amplitude must be the bin of the amplitude's level.
#include "engine/LoudnessLevels.h"
#include "engine/WindowPeakTracker.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

class WindowPeakBin : public ::testing::Test
{
protected:
  void SetUp() override { tracker.Init(16); }
  int32_t ByLevel(double a) const { return tracker.BinOf(AmplitudeDb(a)); }
  WindowPeakTracker tracker;
};

TEST_F(WindowPeakBin, SameBinAroundEveryBoundary)
{
  const int32_t bottom = ByLevel(0.0);
  const int32_t top = ByLevel(WindowPeakTracker::kAmplitudeCap);
  int64_t mismatches = 0;
  for (int32_t b = bottom + 1; b <= top; ++b) {
    const double edge = tracker.LowestAmplitudeOfBin(b);
    ASSERT_EQ(ByLevel(edge), b);
    double up = edge, down = edge;
    for (int i = 0; i < 300; ++i) {
      mismatches += tracker.BinOfAmplitude(up) != ByLevel(up);
      mismatches += tracker.BinOfAmplitude(down) != ByLevel(down);
      up = std::nextafter(up, 1e300);
      down = std::nextafter(down, 0.0);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The bin edges as first built: a bisection on the bit patterns between amplitudes half a bin
// either side of the nominal level. The table must hold exactly these edges.
double BisectedLowestAmplitude(const WindowPeakTracker& levels, int32_t b)
{
  const auto binOf = [&levels](double a) { return levels.BinOf(AmplitudeDb(a)); };
  const double nominal = b * 0.1 - 145.0;
  double lo = std::exp((nominal - 0.05) * 0.11512925464970228);
  double hi = std::exp((nominal + 0.05) * 0.11512925464970228);
  if (!(binOf(lo) < b)) lo = 0.0;
  if (!(binOf(hi) >= b)) hi = WindowPeakTracker::kAmplitudeCap;
  uint64_t l = std::bit_cast<uint64_t>(lo), h = std::bit_cast<uint64_t>(hi);
  while (h - l > 1) {
    const uint64_t mid = l + (h - l) / 2;
    if (binOf(std::bit_cast<double>(mid)) >= b)
      h = mid;
    else
      l = mid;
  }
  return std::bit_cast<double>(h);
}

TEST_F(WindowPeakBin, EdgesMatchTheBisection)
{
  const int32_t bottom = ByLevel(0.0);
  const int32_t top = ByLevel(WindowPeakTracker::kAmplitudeCap);
  for (int32_t b = 0; b <= bottom; ++b) EXPECT_EQ(tracker.LowestAmplitudeOfBin(b), 0.0) << b;
  for (int32_t b = bottom + 1; b <= top; ++b) {
    const double edge = tracker.LowestAmplitudeOfBin(b);
    ASSERT_EQ(edge, BisectedLowestAmplitude(tracker, b)) << b;
    // Nothing below the edge reaches the bin.
    ASSERT_LT(ByLevel(std::nextafter(edge, 0.0)), b) << b;
  }
  for (int32_t b = top + 1; b <= WindowPeakTracker::kBinCount; ++b)
    EXPECT_EQ(tracker.LowestAmplitudeOfBin(b), std::numeric_limits<double>::infinity()) << b;
}

TEST_F(WindowPeakBin, SameBinOnRandomAmplitudes)
{
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> level(-200.0, 200.0);
  std::uniform_int_distribution<uint64_t> bits(0, 0x7FF0000000000000ull);
  for (int i = 0; i < 200000; ++i) {
    const double a = std::pow(10.0, level(rng) / 20.0) * (i % 2 ? 1.0 : -1.0);
    ASSERT_EQ(tracker.BinOfAmplitude(a), ByLevel(a)) << a;
    uint64_t u = bits(rng);
    double d;
    std::memcpy(&d, &u, sizeof d);
    ASSERT_EQ(tracker.BinOfAmplitude(d), ByLevel(d)) << d;
  }
}

TEST_F(WindowPeakBin, SpecialValues)
{
  const double inf = std::numeric_limits<double>::infinity();
  for (double a : {0.0, -0.0, 6.309e-8, 6.3090001e-8, 1e-300, 4.9e-324, 1.0, -1.0, 1.5848931924611136e7, 1e20, 1e30,
                   1e300, inf, -inf})
    EXPECT_EQ(tracker.BinOfAmplitude(a), ByLevel(a)) << a;
  EXPECT_EQ(tracker.BinOfAmplitude(std::numeric_limits<double>::quiet_NaN()), ByLevel(0.0));
}

} // namespace
