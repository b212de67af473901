// The window peak's bin taken from the amplitude must be the bin of the amplitude's level.
#include "engine/LoudnessLevels.h"
#include "engine/WindowPeakTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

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

// The window read against a plain scan of the last magnitudes fed, for ring lengths on and off
// the stretch sizes, runs that cross stretches and the ring's end, and a reset part way.
TEST(WindowPeakRead, MatchesScanOfTheLastSamples)
{
  const int32_t lengths[] = {1, 3, 16, 17, 100, 257, 1000, 4099};
  const int32_t runs[] = {1, 5, 16, 33, 200, 2, 999};
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> level(-160.0, 20.0);
  for (const int32_t length : lengths) {
    WindowPeakTracker t;
    t.Init(length);
    std::vector<double> fed;
    for (int r = 0; r < 60; ++r) {
      if (r == 30) {
        t.Reset();
        fed.clear();
        EXPECT_EQ(t.GetMaxDb(false), 0.0) << length; // nothing fed since the reset
      }
      const int32_t count = runs[r % 7];
      std::vector<double> run(static_cast<size_t>(count));
      for (double& m : run) m = r % 11 == 5 ? 0.0 : std::pow(10.0, level(rng) / 20.0);
      t.AddMagnitudes(run.data(), count);
      fed.insert(fed.end(), run.begin(), run.end());
      int32_t top = 0;
      const size_t first = fed.size() > static_cast<size_t>(length) ? fed.size() - length : 0;
      for (size_t i = first; i < fed.size(); ++i) top = std::max(top, t.BinOfAmplitude(fed[i]));
      const double expected = static_cast<double>(top) / WindowPeakTracker::kBinCount * 290.0 - 145.0;
      ASSERT_EQ(t.GetMaxDb(false), expected) << "length " << length << " run " << r;
    }
  }
}

// A level fed as dB reads back in the bin of that level.
TEST(WindowPeakRead, LevelsReadBackInTheirBins)
{
  WindowPeakTracker t;
  t.Init(4);
  for (const double db : {-150.0, -144.0, -60.05, -0.01, 0.0, 3.3, 150.0}) {
    t.Reset();
    t.Add(db);
    const double expected = static_cast<double>(t.BinOf(db)) / WindowPeakTracker::kBinCount * 290.0 - 145.0;
    EXPECT_EQ(t.GetMaxDb(false), expected) << db;
  }
  t.Reset();
  t.Add(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(t.GetMaxDb(false), static_cast<double>(t.BinOf(-200.0)) / WindowPeakTracker::kBinCount * 290.0 - 145.0);
}
