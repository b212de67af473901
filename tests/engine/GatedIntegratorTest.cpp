// The bucketed relative gate against the plain one it replaces: the same blocks pass and the
// loudness agrees within 1e-9 dB, on the standard test signals and on long random programmes.
#include "EngineHarness.h"
#include "engine/GatedIntegrator.h"
#include "engine/LoudnessLevels.h"
#include "engine/RunningSum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

// The relative gate as it was: every stored block compared at every hop.
class PlainIntegrator
{
public:
  PlainIntegrator(int32_t capacity, double absGate, double relGate)
    : mRing(static_cast<size_t>(capacity)), mLevels(static_cast<size_t>(capacity)), mCapacity(capacity),
      mAbsGate(absGate), mRelGate(relGate)
  {}

  void AddBlock(double b)
  {
    const double lb = LoudnessLevel(b);
    if (lb >= mAbsGate) {
      blockSum = std::max(blockSum - (mWrapped ? mRing[mPosition] : 0.0), 0.0) + b;
      mRing[mPosition] = b;
      mLevels[mPosition] = lb;
      ++mPosition;
      if (mDrift.NeedsResum(blockSum, blockSum) || (mWrapped && mPosition >= mCapacity)) {
        blockSum = SumValues(mRing.data(), static_cast<size_t>(Stored()));
        mDrift.Restart(blockSum);
      }
    }
    const int32_t n = Stored();
    if (n > 0) {
      absoluteGatedLoudness = LoudnessLevel(blockSum / n);
      const double threshold = absoluteGatedLoudness + mRelGate;
      double s = 0.0;
      int32_t c = 0;
      for (int32_t i = 0; i < n; ++i) {
        if (mLevels[i] >= threshold) {
          s += mRing[i];
          ++c;
        }
      }
      integratedLoudness = c > 0 ? LoudnessLevel(s / c) : -144.0;
      gatedBlocks = c;
    }
    if (mPosition >= mCapacity) {
      mPosition = 0;
      mWrapped = true;
    }
  }

  double blockSum = 0.0;
  double absoluteGatedLoudness = -144.0;
  double integratedLoudness = -144.0;
  int32_t gatedBlocks = 0;

private:
  int32_t Stored() const { return mWrapped ? mCapacity : mPosition; }

  std::vector<double> mRing;
  std::vector<double> mLevels;
  int32_t mCapacity;
  int32_t mPosition = 0;
  bool mWrapped = false;
  double mAbsGate;
  double mRelGate;
  SumDriftGuard mDrift;
};

double PowerOf(double levelL) { return std::pow(10.0, (levelL + 0.691) / 10.0); }

// Scenes of random length: programme around a random level, silence, blocks under the absolute
// gate, a few discrete powers of two (many blocks of one exact level), loud bursts.
std::vector<double> RandomProgramme(unsigned seed, size_t blocks)
{
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<double> jitter(0.0, 3.0);
  std::vector<double> out;
  out.reserve(blocks);
  while (out.size() < blocks) {
    const size_t length = std::min<size_t>(blocks - out.size(), 1 + static_cast<size_t>(unit(rng) * 1500.0));
    const double kind = unit(rng);
    const double base = -50.0 + 50.0 * unit(rng);
    for (size_t i = 0; i < length; ++i) {
      if (kind < 0.1)
        out.push_back(0.0);
      else if (kind < 0.2)
        out.push_back(PowerOf(-75.0 + jitter(rng)));
      else if (kind < 0.35)
        out.push_back(std::ldexp(1.0, -2 - static_cast<int>(unit(rng) * 4.0) * 3));
      else if (kind < 0.4)
        out.push_back(PowerOf(5.0 + jitter(rng)));
      else
        out.push_back(PowerOf(base + jitter(rng)));
    }
  }
  return out;
}

struct Gates
{
  double absolute;
  double relative;
};

void ExpectSameAsPlain(const std::vector<double>& blocks, int32_t capacity, Gates gates)
{
  GatedIntegrator g;
  g.Init(capacity, gates.absolute, gates.relative);
  PlainIntegrator plain(capacity, gates.absolute, gates.relative);
  for (size_t i = 0; i < blocks.size(); ++i) {
    g.AddBlock(blocks[i]);
    plain.AddBlock(blocks[i]);
    ASSERT_EQ(g.absoluteGatedLoudness, plain.absoluteGatedLoudness) << i;
    ASSERT_EQ(g.gatedBlocks, plain.gatedBlocks) << i;
    ASSERT_NEAR(g.integratedLoudness, plain.integratedLoudness, 1e-9) << i;
  }
}

// Gates as the meter sets them, gating off, and gates at exactly the levels of blocks that
// occur: with a power of two and no relative offset, the threshold often equals block levels.
const Gates kGates[] = {{-70.0, -10.0}, {-70.0, -8.0}, {-144.0, -144.0}, {LoudnessLevel(0x1p-8), 0.0},
                        {LoudnessLevel(0x1p-5), -3.0}};

TEST(GatedIntegrator, SameAsPlainGateOnRandomProgrammes)
{
  for (unsigned seed = 1; seed <= 4; ++seed)
    for (const Gates& gates : kGates) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " gates " << gates.absolute << " " << gates.relative);
      ExpectSameAsPlain(RandomProgramme(seed, 12000), 3000, gates);
    }
}

// One hour of blocks and then some: the ring wraps with every bucket in use.
TEST(GatedIntegrator, SameAsPlainGateOverMoreThanAnHour)
{
  ExpectSameAsPlain(RandomProgramme(99, 40000), GatedIntegrator::kBlocksPerHour, kGates[0]);
}

// A reset forgets every filed block, with the ring full or not.
TEST(GatedIntegrator, SameAsPlainGateAfterAReset)
{
  for (size_t before : {700, 2500}) {
    GatedIntegrator g;
    g.Init(1000, -70.0, -10.0);
    for (double b : RandomProgramme(5, before)) g.AddBlock(b);
    g.Reset();
    PlainIntegrator plain(1000, -70.0, -10.0);
    for (double b : RandomProgramme(6, 3000)) {
      g.AddBlock(b);
      plain.AddBlock(b);
      ASSERT_EQ(g.gatedBlocks, plain.gatedBlocks) << before;
      ASSERT_NEAR(g.integratedLoudness, plain.integratedLoudness, 1e-9) << before;
    }
  }
}

// Identical blocks: a threshold equal to their level takes all of them.
TEST(GatedIntegrator, BlocksExactlyAtTheRelativeThresholdPass)
{
  const std::vector<double> blocks(500, 0x1p-7);
  ExpectSameAsPlain(blocks, 200, {-70.0, 0.0});
  GatedIntegrator g;
  g.Init(200, -70.0, 0.0);
  for (double b : blocks) g.AddBlock(b);
  EXPECT_EQ(g.gatedBlocks, 200);
  EXPECT_EQ(g.integratedLoudness, LoudnessLevel(0x1p-7));
}

// A huge block leaving must not leave its rounding in a bucket's sum.
TEST(GatedIntegrator, SameAsPlainGateAroundHugeBlocks)
{
  std::vector<double> blocks = RandomProgramme(7, 3000);
  for (size_t i = 100; i < blocks.size(); i += 700) blocks[i] = i % 2 ? 1e30 : 1e12;
  for (const Gates& gates : kGates) ExpectSameAsPlain(blocks, 400, gates);
}

// Standard integrated-loudness signals through the whole engine (with silence under the
// absolute gate and quiet parts under the relative one), the blocks it feeds the integrator
// checked against the plain gate at every hop.
TEST(GatedIntegrator, SameAsPlainGateOnStandardSignals)
{
  using Segments = std::vector<std::pair<double, double>>;
  const Segments cases[] = {{{10.0, -72.0}, {10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}, {10.0, -72.0}},
                            {{20.0, -26.0}, {20.1, -20.0}, {20.0, -26.0}}};
  for (const Segments& segments : cases) {
    EngineHarness h;
    ASSERT_TRUE(h.ok);
    PlainIntegrator plain(GatedIntegrator::kBlocksPerHour, -70.0, -10.0);
    const double w = 2.0 * M_PI * 1000.0 / h.settings.sampleRate;
    int hops = 0;
    long n = 0;
    for (const auto& [seconds, level] : segments) {
      const double a = std::pow(10.0, level / 20.0);
      for (const long end = n + std::lround(seconds * h.settings.sampleRate); n < end; ++n) {
        const double x = a * std::sin(w * n);
        h.Feed(Frame(x, x));
        if (!h.engine.mMomentary.tick) continue;
        plain.AddBlock(h.engine.mMomentary.mean);
        ++hops;
        ASSERT_EQ(h.engine.mIntegrator.gatedBlocks, plain.gatedBlocks) << n;
        ASSERT_NEAR(h.engine.mIntegrator.integratedLoudness, plain.integratedLoudness, 1e-9) << n;
      }
    }
    EXPECT_GT(hops, 500);
    EXPECT_NEAR(ShownLoudness(plain.integratedLoudness), -23.0, 0.1);
  }
}

} // namespace
