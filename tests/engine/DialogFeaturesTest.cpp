/*
 * Checks each dialogue feature against a slow double-precision reference built from its
 * definition, using a direct DFT, a linear autocorrelation and explicit moments. Each feature has
 * an Init call, a per-frame update and readout functions. Each test runs the feature and a
 * reference loop over the same synthetic frames, and the reference keeps its own copies of the
 * feature's rings, previous spectrum and smoothing history. Ring slots are then compared oldest
 * first by offsetting from the feature's write index, and readouts are compared within tolerances.
 * The helpers make loudness-modulated noise and zero-padded tails of a series.
 */
#include "engine/DialogFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

// Each feature against a direct double-precision computation of its definition.

namespace
{
using Frame = std::vector<float>;

// Noise in 16-bit scale whose loudness follows a slow pattern, so the rhythm features have a peak.
std::vector<Frame> ModulatedNoise(std::size_t frames, std::size_t length, unsigned seed, double period)
{
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::vector<Frame> out(frames, Frame(length));
  for (std::size_t f = 0; f < frames; ++f)
  {
    // The cube of a sine in [0,1] moves the envelope between 200 and 3200: at f = period/4 it is
    // 3200, and at 3·period/4 it is 200; the +15 offset gives a nonzero mean for the mean-removal
    // steps to take out.
    const double env = 200.0 + 3000.0 * std::pow(0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * f / period), 3.0);
    for (auto& v : out[f])
      v = static_cast<float>(env) * noise(rng) + 15.0f;
  }
  return out;
}

double MeanSquare(const Frame& x)
{
  double e = 0.0;
  for (float v : x)
    e += static_cast<double>(v) * v;
  // Mean square per sample, accumulated in double.
  return e / static_cast<double>(x.size());
}

double Variance(const Frame& x)
{
  const double mu = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
  double e = 0.0;
  for (float v : x)
    e += (v - mu) * (v - mu);
  // Population variance, dividing by n rather than n-1.
  return e / static_cast<double>(x.size());
}

// Computes only the first `bins` bins, at O(n·bins) cost.
std::vector<std::complex<double>> DFT(const std::vector<double>& x, std::size_t bins)
{
  const std::size_t n = x.size();
  std::vector<std::complex<double>> out(bins);
  for (std::size_t k = 0; k < bins; ++k)
  {
    std::complex<double> acc = 0.0;
    for (std::size_t m = 0; m < n; ++m)
      acc +=
          x[m] * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>((m * k) % n) / static_cast<double>(n));
    out[k] = acc;
  }
  return out;
}

double Hamming(std::size_t n, std::size_t N)
{
  // The half-sample offset makes w[n] equal w[N-1-n]; for N = 512, n = 0 gives 0.54 -
  // 0.46·cos(π/512) ≈ 0.0800087.
  return 0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * (n + 0.5) / N);
}

// Linear autocorrelation of s for lags 0..maxLag.
std::vector<double> Autocorrelation(const std::vector<double>& s, std::size_t maxLag)
{
  // Lag L sums s.size()-L products with no wraparound and no normalisation.
  std::vector<double> r(maxLag + 1, 0.0);
  for (std::size_t lag = 0; lag <= maxLag; ++lag)
    for (std::size_t i = 0; i + lag < s.size(); ++i)
      r[lag] += s[i] * s[i + lag];
  return r;
}

double PeakRatio(const std::vector<double>& r, std::size_t firstLag)
{
  // Starting the peak at 0 means lags with only negative correlation give a ratio of 0; a zero or
  // negative r[0] also gives 0.
  double peak = 0.0;
  for (std::size_t lag = firstLag; lag < r.size(); ++lag)
    peak = std::max(peak, r[lag]);
  return r[0] > 0.0 ? peak / r[0] : 0.0;
}

// The last count values of a series, zeros before its start.
std::vector<double> Tail(const std::vector<double>& series, std::size_t count)
{
  // For example, series {1,2,3} with count 5 gives {0,0,1,2,3}.
  std::vector<double> out(count, 0.0);
  for (std::size_t i = 0; i < count && i < series.size(); ++i)
    out[count - 1 - i] = series[series.size() - 1 - i];
  return out;
}
} // namespace

TEST(DialogFeatures, HammingWindowsAreSymmetricWithKnownEnds)
{
  const auto& w512 = HammingWindow512();
  const auto& w1024 = HammingWindow1024();
  EXPECT_NEAR(w512[0], 0.0800087f, 1e-7f);
  EXPECT_NEAR(w1024[0], 0.0800022f, 1e-7f);
  for (std::size_t n = 0; n < 512; ++n)
    EXPECT_FLOAT_EQ(w512[n], w512[511 - n]);
  for (std::size_t n = 0; n < 1024; ++n)
    EXPECT_FLOAT_EQ(w1024[n], w1024[1023 - n]);
}

TEST(DialogFeatures, SlopeMatchesLeastSquaresFitOfTheLogSpectrum)
{
  auto s = std::make_unique<SlopeFeature>();
  SlopeFeatureInit(s.get());
  // 70 frames overfill the 64-slot slope ring, so the ring has wrapped.
  auto frames = ModulatedNoise(70, 512, 3, 9.0);
  // Quiet frames (mean |x| below 10) write a slope of 0 and do not touch the peak ring.
  std::fill(frames[5].begin(), frames[5].end(), 0.0f);
  // A mean |x| of 9.99 sits just under the gate of 10, so frame 11 is quiet too.
  for (std::size_t m = 0; m < 512; ++m)
    frames[11][m] = (m % 2 ? 9.99f : -9.99f);

  // The reference peak ring starts at 32768, so the normaliser stays 32768 until 16 loud frames
  // have replaced every slot.
  std::vector<double> peaks(16, 32768.0);
  std::size_t peakIndex = 0;
  std::vector<double> slopes;
  for (const Frame& x : frames)
  {
    SlopeFeatureFrame(s.get(), x.data());
    // p starts at 1, so the normaliser below never drops under 1.
    double absSum = 0.0, sum = 0.0, p = 1.0;
    for (float v : x)
    {
      absSum += std::fabs(v);
      sum += v;
      p = std::max(p, static_cast<double>(std::fabs(v)));
    }
    // 5120 is a mean |x| of 10 over 512 samples.
    if (absSum < 5120.0)
    {
      slopes.push_back(0.0);
      continue;
    }
    peaks[peakIndex] = p;
    peakIndex = (peakIndex + 1) % 16;
    const double norm = std::max(1.0, *std::max_element(peaks.begin(), peaks.end()));
    std::vector<double> seq(512);
    for (std::size_t m = 0; m < 512; ++m)
      seq[m] = (x[m] - sum / 512.0) * Hamming(m, 512) / norm;
    const auto X = DFT(seq, 256);
    double sk = 0, sl = 0, skl = 0, skk = 0;
    for (std::size_t k = 0; k < 256; ++k)
    {
      // Power of each bin in dB; the slope is fitted to these 256 points.
      const double l = 10.0 * std::log10(std::norm(X[k]));
      sk += k;
      sl += l;
      skl += k * l;
      skk += static_cast<double>(k) * k;
    }
    // Least-squares slope: (N·Σkl − Σk·Σl) / (N·Σk² − (Σk)²) with N = 256.
    slopes.push_back((256.0 * skl - sk * sl) / (256.0 * skk - sk * sk));
  }
  const auto ring = Tail(slopes, 64);
  for (std::size_t i = 0; i < 64; ++i)
  {
    // The slot of the ring holding the i-th oldest entry.
    const float got = s->slope[(s->slopeIndex + i) % 64];
    EXPECT_NEAR(got, ring[i], 1e-4 + 1e-3 * std::fabs(ring[i])) << "entry " << i;
  }
  // The ring holds frames 6 to 69, so frame 11 is the 5th oldest and sits at slot (slopeIndex + 64
  // − 59) % 64 = slopeIndex + 5; frame 5 has already left the ring.
  EXPECT_EQ(s->slope[(s->slopeIndex + 64 - (70 - 11)) % 64], 0.0f) << "quiet frame";

  const double mean = std::accumulate(ring.begin(), ring.end(), 0.0) / 64.0;
  double m3 = 0.0;
  for (double v : ring)
    m3 += std::pow(v - mean, 3.0);
  m3 /= 64.0;
  // The skew readout is compared in the log domain, as log|third central moment|.
  EXPECT_NEAR(SlopeFeatureSkew(s.get()), std::log(std::fabs(m3)), 0.02);
}

TEST(DialogFeatures, SlopeGateOpensAtExactlyTenMeanAbsolute)
{
  auto s = std::make_unique<SlopeFeature>();
  SlopeFeatureInit(s.get());
  Frame x(512);
  for (std::size_t m = 0; m < 512; ++m)
    x[m] = m % 2 ? 10.0f : -10.0f; // sum of |x| is exactly 5120: energy at the top bin, rising slope
  SlopeFeatureFrame(s.get(), x.data());
  // The first loud frame writes slot 0 of the slope ring.
  EXPECT_GT(s->slope[0], 0.0f);
  EXPECT_EQ(s->peak[0], 10.0f);
  EXPECT_EQ(*std::max_element(std::begin(s->peak), std::end(s->peak)), 32768.0f) << "normaliser until 16 loud frames";
}

TEST(DialogFeatures, EnergyRhythmMatchesDirectAutocorrelationOverFourSeconds)
{
  // A rhythm of 26 frames lies just below the first lag searched (30); 47 lies inside.
  for (double period : {47.0, 26.0})
  {
    SCOPED_TRACE(period);
    auto s = std::make_unique<EnergyRhythmFeature>();
    EnergyRhythmFeatureInit(s.get());
    // 384 frames of 256 samples, with a readout every 32 frames, give 12 evaluations.
    const auto frames = ModulatedNoise(32 * 12, 256, 5, period);
    std::vector<double> energies;
    int evaluations = 0;
    for (std::size_t f = 0; f < frames.size(); ++f)
    {
      EnergyRhythmFeatureFrame(s.get(), frames[f].data());
      energies.push_back(MeanSquare(frames[f]));
      if ((f + 1) % 32 != 0)
        continue;
      // The window covers the last 256 energies; at the first evaluation only 32 exist, so 224
      // leading zeros take part in the mean.
      std::vector<double> seq = Tail(energies, 256); // history then ring, oldest first
      const double mean = std::accumulate(seq.begin(), seq.end(), 0.0) / 256.0;
      for (double& v : seq)
        v -= mean;
      // Searches lags 30 to 255 of the mean-removed window.
      const double expected = PeakRatio(Autocorrelation(seq, 255), 30);
      EXPECT_NEAR(EnergyRhythmFeaturePeak(s.get()), expected, 2e-3) << "evaluation " << evaluations;
      ++evaluations;
    }
    EXPECT_EQ(evaluations, 12);
  }
}

TEST(DialogFeatures, LowEnergyCountsFallsBelowAQuarterOfTheMeanInSlotOrder)
{
  auto s = std::make_unique<LowEnergyFeature>();
  LowEnergyFeatureInit(s.get());
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> loud(0, 2);
  std::vector<double> slot(128, 0.0);
  // 165 frames in a 128-slot ring: 37 have been overwritten, so slot order differs from time
  // order.
  const std::size_t total = 128 + 37; // the ring has wrapped: slot order differs from time order
  for (std::size_t f = 0; f < total; ++f)
  {
    // Energies either well above or far below the quarter-mean line.
    const float amp = loud(rng) ? 1000.0f : 20.0f;
    Frame x(256);
    for (std::size_t m = 0; m < 256; ++m)
      x[m] = (m % 2 ? amp : -amp);
    LowEnergyFeatureFrame(s.get(), x.data());
    // Mirrors the feature's ring slot for frame f.
    slot[f % 128] = MeanSquare(x);
  }
  const double mean = std::accumulate(slot.begin(), slot.end(), 0.0) / 128.0;
  int expected = 0;
  // Counts, in slot order, each slot below a quarter of the mean whose previous slot is above it;
  // the pair from slot 127 to slot 0 is not counted.
  for (std::size_t i = 1; i < 128; ++i)
    expected += (4.0 * slot[i] < mean && 4.0 * slot[i - 1] > mean) ? 1 : 0;
  // Guards that the random pattern produced enough falls for the comparison to mean something.
  EXPECT_GT(expected, 5);
  EXPECT_EQ(LowEnergyFeatureCount(s.get()), static_cast<float>(expected));
}

TEST(DialogFeatures, VarianceRhythmMatchesSmoothedDirectAutocorrelation)
{
  // A rhythm of 8 frames lies below the first lag searched (10); 23 lies inside.
  for (double period : {23.0, 8.0})
  {
    SCOPED_TRACE(period);
    auto s = std::make_unique<VarianceRhythmFeature>();
    VarianceRhythmFeatureInit(s.get());
    // 256 frames give 8 evaluations, one every 32 frames.
    const auto frames = ModulatedNoise(32 * 8, 256, 6, period);
    std::vector<double> variances;
    // a and b hold the raw autocorrelations of the previous two evaluations, zero before any
    // exist.
    std::vector<double> a(128, 0.0), b(128, 0.0);
    for (std::size_t f = 0; f < frames.size(); ++f)
    {
      VarianceRhythmFeatureFrame(s.get(), frames[f].data());
      variances.push_back(Variance(frames[f]));
      if ((f + 1) % 32 != 0)
        continue;
      std::vector<double> seq = Tail(variances, 128);
      // Scales the window by its mean variance, then removes the new mean of the scaled values.
      const double scale = std::accumulate(seq.begin(), seq.end(), 0.0) / 128.0;
      for (double& v : seq)
        v /= scale;
      const double u = std::accumulate(seq.begin(), seq.end(), 0.0) / 128.0;
      for (double& v : seq)
        v -= u;
      const auto r = Autocorrelation(seq, 127);
      std::vector<double> smoothed(128);
      for (std::size_t lag = 0; lag < 128; ++lag)
        smoothed[lag] = r[lag] + 0.5 * a[lag] + 0.25 * b[lag];
      // b must take a's old value before a is overwritten, or both would hold r.
      b = a;
      a = r;
      EXPECT_NEAR(VarianceRhythmFeaturePeak(s.get()), PeakRatio(smoothed, 10), 2e-3) << "frame " << f;
    }
  }
}

TEST(DialogFeatures, VarianceRhythmOfConstantInputIsZeroAndKeepsItsHistory)
{
  auto s = std::make_unique<VarianceRhythmFeature>();
  VarianceRhythmFeatureInit(s.get());
  const Frame x(256, 123.0f);
  for (int f = 0; f < 32; ++f)
    VarianceRhythmFeatureFrame(s.get(), x.data());
  // Every frame has a variance of 0, so the peak readout must be 0.
  EXPECT_EQ(VarianceRhythmFeaturePeak(s.get()), 0.0f);
  // After an evaluation of constant input, historyA must still be all zero.
  EXPECT_TRUE(std::all_of(std::begin(s->historyA), std::end(s->historyA), [](float v) { return v == 0.0f; }));
}

TEST(DialogFeatures, SpectralFluxMatchesDirectSpectra)
{
  auto s = std::make_unique<SpectralFluxFeature>();
  SpectralFluxFeatureInit(s.get());
  const auto frames = ModulatedNoise(40, 1024, 8, 7.0);
  // Magnitudes start at zero, so the first flux compares against an empty spectrum.
  std::vector<double> previous(512, 0.0);
  std::vector<double> fluxes;
  for (const Frame& x : frames)
  {
    SpectralFluxFeatureFrame(s.get(), x.data());
    // Each frame is scaled by its own peak |x|, floored at 1.
    double p = 1.0;
    for (float v : x)
      p = std::max(p, static_cast<double>(std::fabs(v)));
    std::vector<double> seq(1024);
    for (std::size_t m = 0; m < 1024; ++m)
      seq[m] = x[m] / p * Hamming(m, 1024);
    const auto X = DFT(seq, 512);
    std::vector<double> g(512);
    double e = 0.0;
    for (std::size_t k = 0; k < 512; ++k)
    {
      g[k] = std::abs(X[k]);
      // Sums the energy of both the previous and the current spectrum.
      e += previous[k] * previous[k] + g[k] * g[k];
    }
    // RMS over the 1024 magnitudes of the two 512-bin spectra.
    const double norm = std::sqrt(e / 1024.0);
    double flux = 0.0;
    // Only bins 7 to 499 inclusive, 493 bins, count towards the flux.
    for (std::size_t k = 7; k <= 499; ++k)
      flux += std::pow((g[k] - previous[k]) / norm, 2.0);
    previous = g;
    fluxes.push_back(flux);
  }
  // 40 frames in a 32-slot ring, so it has wrapped by 8.
  const auto ring = Tail(fluxes, 32);
  for (std::size_t i = 0; i < 32; ++i)
    EXPECT_NEAR(s->flux[(s->index + i) % 32], ring[i], 1e-3 * ring[i]) << "entry " << i;
  const double mean = std::accumulate(ring.begin(), ring.end(), 0.0) / 32.0;
  // The readout is the log of the mean flux over the ring.
  EXPECT_NEAR(SpectralFluxFeatureLogMean(s.get()), std::log(mean), 1e-3);
}

TEST(DialogFeatures, ZeroCrossingsCarryTheSignAcrossFramesAndIgnoreZeros)
{
  auto s = std::make_unique<ZeroCrossingFeature>();
  ZeroCrossingFeatureInit(s.get());
  std::mt19937 rng(4);
  std::uniform_int_distribution<int> pick(-1, 1);
  std::uniform_int_distribution<int> runs(1, 12);
  std::vector<double> counts;
  // The sign state carries across frames and starts non-negative, so the first negative sample
  // counts as a crossing.
  bool negative = false;
  for (int f = 0; f < 128 + 50; ++f)
  {
    // Runs of one sign (or zeros) of random length, so counts vary between frames.
    Frame x(256);
    for (std::size_t m = 0; m < 256;)
    {
      const float v = static_cast<float>(pick(rng)) * 100.0f;
      // Runs lengthen with f % 7, so counts differ from frame to frame.
      for (int r = runs(rng) + (f % 7) * 3; r > 0 && m < 256; --r)
        x[m++] = v;
    }
    int count = 0;
    for (float v : x)
    {
      // Zeros change neither the state nor the count; only a flip against the last nonzero sign
      // counts.
      if (negative && v > 0.0f)
        negative = false, ++count;
      else if (!negative && v < 0.0f)
        negative = true, ++count;
    }
    ZeroCrossingFeatureFrame(s.get(), x.data());
    counts.push_back(count);
  }
  const auto ring = Tail(counts, 128);
  for (std::size_t i = 0; i < 128; ++i)
    EXPECT_EQ(s->count[(s->index + i) % 128], static_cast<float>(ring[i])) << "entry " << i;

  std::vector<double> sorted = ring;
  // Sorted in descending order, the median of 128 values is the mean of positions 63 and 64.
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  const double mean = std::accumulate(ring.begin(), ring.end(), 0.0) / 128.0;
  EXPECT_NEAR(ZeroCrossingMedianRatio(s.get()), (sorted[63] + sorted[64]) * 0.5 / mean, 1e-5);

  double m2 = 0.0, m3 = 0.0;
  for (double v : ring)
  {
    m2 += std::pow(v - mean, 2.0);
    m3 += std::pow(v - mean, 3.0);
  }
  m2 /= 128.0;
  m3 /= 128.0;
  // Skewness from population moments: m3 / m2^1.5.
  EXPECT_NEAR(ZeroCrossingSkewness(s.get()), m3 / std::pow(m2, 1.5), 1e-3);
}

TEST(DialogFeatures, SilenceAndConstantInputGiveZeroValues)
{
  auto slope = std::make_unique<SlopeFeature>();
  auto energy = std::make_unique<EnergyRhythmFeature>();
  auto low = std::make_unique<LowEnergyFeature>();
  auto variance = std::make_unique<VarianceRhythmFeature>();
  auto flux = std::make_unique<SpectralFluxFeature>();
  auto zc = std::make_unique<ZeroCrossingFeature>();
  SlopeFeatureInit(slope.get());
  EnergyRhythmFeatureInit(energy.get());
  LowEnergyFeatureInit(low.get());
  VarianceRhythmFeatureInit(variance.get());
  SpectralFluxFeatureInit(flux.get());
  ZeroCrossingFeatureInit(zc.get());

  const Frame silence(1024, 0.0f);
  // Each block is 1024 samples for every feature: two 512-sample slope frames, four 256-sample
  // frames and one 1024-sample flux frame.
  for (int block = 0; block < 40; ++block)
  {
    SlopeFeatureFrame(slope.get(), silence.data());
    SlopeFeatureFrame(slope.get(), silence.data());
    for (int q = 0; q < 4; ++q)
    {
      EnergyRhythmFeatureFrame(energy.get(), silence.data());
      LowEnergyFeatureFrame(low.get(), silence.data());
      VarianceRhythmFeatureFrame(variance.get(), silence.data());
      ZeroCrossingFeatureFrame(zc.get(), silence.data());
    }
    SpectralFluxFeatureFrame(flux.get(), silence.data());
    // Readouts are checked after every 8 blocks.
    if (block % 8 == 7)
    {
      EXPECT_EQ(SlopeFeatureSkew(slope.get()), 0.0f);
      EXPECT_EQ(EnergyRhythmFeaturePeak(energy.get()), 0.0f);
      EXPECT_EQ(LowEnergyFeatureCount(low.get()), 0.0f);
      EXPECT_EQ(VarianceRhythmFeaturePeak(variance.get()), 0.0f);
      EXPECT_EQ(SpectralFluxFeatureLogMean(flux.get()), 0.0f);
      EXPECT_EQ(ZeroCrossingMedianRatio(zc.get()), 0.0f);
      EXPECT_EQ(ZeroCrossingSkewness(zc.get()), 0.0f);
    }
  }

  const Frame constant(256, 500.0f);
  for (int f = 0; f < 128; ++f)
    ZeroCrossingFeatureFrame(zc.get(), constant.data());
  // With no crossings, every count and the mean are 0, so median/mean and the skewness are 0/0;
  // the readouts must still give 0.
  EXPECT_EQ(ZeroCrossingMedianRatio(zc.get()), 0.0f);
  EXPECT_EQ(ZeroCrossingSkewness(zc.get()), 0.0f);
}
