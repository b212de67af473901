// The block feed must measure exactly what the per-sample feed measures.
#include "TestNames.h"
#include "engine/ChannelConfig.h"
#include "engine/ChannelWeights.h"
#include "engine/LoudnessEngine.h"
#include "engine/WeightingFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// One combination of channel config, routing row, weighting filter, gating, peak mode, measurement
// mode and sample rate; the integers select from the engine's tables and modes.
struct PathCase
{
  int config, routing, wfilter, gating, peakMode, measurement;
  double fs;
};

// Uses exact equality, not a tolerance: the block path must give bit-identical results, including
// each channel's ballistics and true-peak state.
void ExpectSameState(const LoudnessEngine& a, const LoudnessEngine& b)
{
  EXPECT_EQ(a.mMomentary.mean, b.mMomentary.mean);
  EXPECT_EQ(a.mShortTerm.max, b.mShortTerm.max);
  EXPECT_EQ(a.mMomentary.max, b.mMomentary.max);
  EXPECT_EQ(a.mShortTerm.mean, b.mShortTerm.mean);
  EXPECT_EQ(a.mIntegrator.integratedLoudness, b.mIntegrator.integratedLoudness);
  EXPECT_EQ(a.mRange.LRA, b.mRange.LRA);
  EXPECT_EQ(a.mRange.low, b.mRange.low);
  EXPECT_EQ(a.mPLR, b.mPLR);
  EXPECT_EQ(a.mPSR, b.mPSR);
  EXPECT_EQ(a.mPSRMin, b.mPSRMin);
  EXPECT_EQ(a.mSamplePeakMax, b.mSamplePeakMax);
  EXPECT_EQ(a.mSamplePeak, b.mSamplePeak);
  EXPECT_EQ(a.GetTruePeakMax(false), b.GetTruePeakMax(false));
  EXPECT_EQ(a.GetTruePeak(false), b.GetTruePeak(false));
  EXPECT_EQ(a.MaxChannelTruePeak(), b.MaxChannelTruePeak());
  for (int c = 0; c < kMaxChannels; ++c) {
    EXPECT_EQ(a.mBallistics[c].meterValue, b.mBallistics[c].meterValue) << c;
    EXPECT_EQ(a.mBallistics[c].followerState, b.mBallistics[c].followerState) << c;
    EXPECT_EQ(a.mBallistics[c].followerMaximum, b.mBallistics[c].followerMaximum) << c;
    EXPECT_EQ(a.mBallistics[c].heldMaximum, b.mBallistics[c].heldMaximum) << c;
    EXPECT_EQ(a.mBallistics[c].holdCounter, b.mBallistics[c].holdCounter) << c;
    EXPECT_EQ(a.mBallistics[c].phase, b.mBallistics[c].phase) << c;
    EXPECT_EQ(a.mTruePeak[c].currentValue, b.mTruePeak[c].currentValue) << c;
  }
}

class BlockPath : public ::testing::TestWithParam<PathCase>
{};

TEST_P(BlockPath, MatchesPerSampleFeed)
{
  const PathCase& pc = GetParam();
  LoudnessEngine perSample, block;
  ASSERT_TRUE(perSample.Init(pc.fs, 1000.0, 300.0, pc.gating, pc.measurement));
  ASSERT_TRUE(block.Init(pc.fs, 1000.0, 300.0, pc.gating, pc.measurement));
  // Two separate filter sets are needed because each filter keeps its own state; fa feeds the
  // per-sample path and fb the block path.
  std::array<WeightingFilter, kMaxChannels> fa, fb;
  for (int i = 0; i < kMaxChannels; ++i) {
    ASSERT_TRUE(fa[i].Init(pc.wfilter, pc.fs, 300.0, 1, 16000.0, 0));
    ASSERT_TRUE(fb[i].Init(pc.wfilter, pc.fs, 300.0, 1, 16000.0, 0));
  }
  const ChannelConfig& config = kChannelConfigs[pc.config];
  const double* weights = nullptr;
  // Weights apply only for filter modes 1 to 4 (a kChannelWeights row) and mode 5 (a
  // kChannelWeightsLeqM row); any other mode leaves weights null and the channels unweighted.
  if (pc.wfilter >= 1 && pc.wfilter <= 4) weights = kChannelWeights[pc.routing].data();
  if (pc.wfilter == 5) weights = kChannelWeightsLeqM[pc.routing].data();

  // Channel 3 has no input pointer: it reads as silence.
  const long total = static_cast<long>(pc.fs * 2.5);
  std::vector<std::vector<double>> audio(kMaxChannels, std::vector<double>(static_cast<size_t>(total)));
  unsigned seed = 99;
  for (long n = 0; n < total; ++n) {
    // The envelope swings between 0.05 and 0.95, so both loud and quiet stretches occur.
    const double env = 0.05 + 0.9 * std::fabs(std::sin(n * 3.0 / pc.fs));
    for (int c = 0; c < kMaxChannels; ++c) {
      // A linear congruential generator gives the same noise on every run. seed >> 8 is below
      // 2^24; dividing by 8388608 (2^23) and subtracting 1 gives a value in [-1, 1).
      seed = seed * 1664525u + 1013904223u;
      audio[c][n] = c == 3 ? 0.0 : env * ((static_cast<double>(seed >> 8) / 8388608.0) - 1.0);
    }
  }

  // Block sizes cycle with b and the last block is cut to the frames left, so sizes such as 1, 7
  // and 33 end blocks at irregular points.
  const int blockSizes[] = {1, 7, 512, 300, 64, 1000, 33};
  long n = 0;
  for (int b = 0; n < total; ++b) {
    const int frames = static_cast<int>(std::min<long>(blockSizes[b % 7], total - n));
    // Every fifth block is fed as not measuring.
    const bool measuring = (b % 5) != 4;
    const double* in[kMaxChannels];
    // The block path gets a null pointer for channel 3, while the per-sample path reads that
    // channel's zeros, so both see silence.
    for (int c = 0; c < kMaxChannels; ++c) in[c] = c == 3 ? nullptr : audio[c].data() + n;
    block.ProcessBlock(in, frames, config, pc.peakMode, measuring, pc.wfilter == 5, fb.data(), weights);
    for (int s = 0; s < frames; ++s) {
      std::array<double, kMaxChannels> x{}, v{};
      double d = 0.0;
      int enabled = 0;
      for (int c = 0; c < kMaxChannels; ++c) {
        x[c] = audio[c][n + s];
        if (config.enable[c]) {
          d += x[c];
          ++enabled;
        }
      }
      // The per-sample path computes the gate input itself: the mean of the enabled channels when
      // gating is 3, otherwise 0. For example, two enabled channels at 0.2 and 0.4 give 0.3.
      d = (pc.gating == 3 && enabled > 0) ? d / enabled : 0.0;
      perSample.ProcessPeaks(x, config, pc.peakMode);
      for (int c = 0; c < kMaxChannels; ++c) {
        // Disabled channels skip the filter and stay at 0 from v{}, whether weighted or not.
        if (config.enable[c]) v[c] = fa[c].Process(x[c]);
        if (weights) v[c] *= weights[c];
      }
      perSample.ProcessLoudness(v, config, pc.peakMode, measuring, d, pc.wfilter == 5);
    }
    n += frames;
    // Every ninth block, both engines clear their interval peaks after the same sample.
    if (b % 9 == 8) {
      block.ClearIntervalPeaks();
      perSample.ClearIntervalPeaks();
    }
  }
  ExpectSameState(perSample, block);
}

INSTANTIATE_TEST_SUITE_P(
  Paths, BlockPath,
  ::testing::Values(PathCase{0, 1, WeightingFilter::kLeqK, 2, 1, 0, 48000.0},
                    PathCase{11, 35, WeightingFilter::kLeqK, 1, 1, 1, 44100.0},
                    // One slot alone, and five (four side by side and one alone).
                    PathCase{1, 1, WeightingFilter::kLeqK, 2, 1, 0, 8000.0},
                    // One or two slots in Leq(K) run filters, meters and windows in one loop:
                    // every measurement mode, with and without true peak and gating.
                    PathCase{1, 0, WeightingFilter::kLeqK, 0, 0, 1, 8000.0},
                    PathCase{2, 1, WeightingFilter::kLeqK, 1, 0, 2, 44100.0},
                    PathCase{0, 0, WeightingFilter::kLeqK, 2, 0, 2, 8000.0},
                    PathCase{0, 1, WeightingFilter::kLeqK, 0, 1, 1, 96000.0},
                    PathCase{6, 14, WeightingFilter::kLeqK, 2, 0, 2, 48000.0},
                    PathCase{2, 1, WeightingFilter::kLeqA, 0, 0, 2, 48000.0},
                    PathCase{7, 15, WeightingFilter::kLeqM, 0, 1, 0, 96000.0},
                    PathCase{9, 0, WeightingFilter::kCustom, 3, 1, 0, 48000.0},
                    PathCase{4, 2, WeightingFilter::kOff, 2, 1, 0, 192000.0}),
  [](const ::testing::TestParamInfo<PathCase>& info) {
    // Builds a readable test name from every field, with the rate truncated to an integer.
    const PathCase& c = info.param;
    return "Config" + std::to_string(c.config) + "_Routing" + std::to_string(c.routing) + "_" +
           WeightingModeName(c.wfilter) + "_Gating" + std::to_string(c.gating) + "_Peak" + std::to_string(c.peakMode) +
           "_Mode" + std::to_string(c.measurement) + "_" + std::to_string(static_cast<int>(c.fs));
  });

} // namespace
