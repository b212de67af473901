/*
 * Computes the seven features the dialogue classifier reads, from 1024-sample blocks in 16-bit
 * units. Each feature keeps a ring of per-frame values filled by its Frame function, and a read
 * function reduces that ring to one number when a decision is due. The energy-rhythm and
 * variance-rhythm reads also advance history stored in their state, so they are called once per
 * decision. Spectra come from ComplexFFT on scratch arrays inside each state, and the two Hamming
 * tables are shared function-local statics.
 */
#include "engine/DialogFeatures.h"

#include "engine/ComplexFFT.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace
{
// Samples the window at bin centres (n + 0.5), so w[n] equals w[N-1-n] without repeating an end
// value.
template <std::size_t N> std::array<float, N> MakeHamming()
{
  std::array<float, N> w{};
  for (std::size_t n = 0; n < N; ++n)
    w[n] = static_cast<float>(
        0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(n) + 0.5) / static_cast<double>(N)));
  return w;
}

template <std::size_t N> float Sum(const float (&v)[N])
{
  float s = 0.0f;
  for (float x : v)
    s += x;
  return s;
}

float MeanSquare256(const float* x)
{
  float e = 0.0f;
  for (int m = 0; m < 256; ++m)
    e += x[m] * x[m];
  return e / 256.0f;
}

// Autocorrelation of re[0..n) (im ignored) by two FFTs; re[lag] holds r[lag] afterwards (unscaled by n).
void AutocorrelateInPlace(float* re, float* im, unsigned n)
{
  // The power spectrum is real and even, so a second forward FFT equals n times the inverse, and
  // re[0] is n times the energy. Ratios such as peak / re[0] cancel that scale. Callers zero-pad
  // to twice the data length so lags do not wrap around.
  std::fill(im, im + n, 0.0f);
  ComplexFFT(re, im, n);
  for (unsigned k = 0; k < n; ++k)
  {
    re[k] = re[k] * re[k] + im[k] * im[k];
    im[k] = 0.0f;
  }
  ComplexFFT(re, im, n);
}
} // namespace

const std::array<float, 512>& HammingWindow512()
{
  static const auto w = MakeHamming<512>();
  return w;
}

const std::array<float, 1024>& HammingWindow1024()
{
  static const auto w = MakeHamming<1024>();
  return w;
}

// ---- spectral tilt

void SlopeFeatureInit(SlopeFeature* s)
{
  *s = {};
  // Peaks start at full scale, so until 16 loud frames are seen the normalisation divides by
  // 32768.
  std::fill(std::begin(s->peak), std::end(s->peak), 32768.0f);
}

void SlopeFeatureFrame(SlopeFeature* s, const float* x)
{
  float absSum = 0.0f;
  for (int m = 0; m < 512; ++m)
    absSum += std::fabs(x[m]);

  float slope = 0.0f;
  // Quiet frames (mean absolute value under 10 over 512 samples) record a slope of 0 and leave the
  // peak history unchanged.
  if (absSum >= 5120.0f)
  {
    float sum = 0.0f;
    float p = 1.0f;
    for (int m = 0; m < 512; ++m)
    {
      sum += x[m];
      p = std::max(p, std::fabs(x[m]));
    }
    const float mu = sum / 512.0f;
    s->peak[s->peakIndex] = p;
    s->peakIndex = (s->peakIndex + 1) % 16;
    float norm = 1.0f;
    for (float v : s->peak)
      norm = std::max(norm, v);

    const auto& w = HammingWindow512();
    for (int m = 0; m < 512; ++m)
    {
      // Removes the mean, applies the window and divides by the largest of the last 16 loud-frame
      // peaks, never below 1.
      s->re[m] = (x[m] - mu) * w[m] / norm;
      s->im[m] = 0.0f;
    }
    ComplexFFT(s->re, s->im, 512);

    // The slope below is the least-squares line of level in dB against bin k over bins 0..255.
    float sumKL = 0.0f;
    float sumL = 0.0f;
    for (int k = 0; k < 256; ++k)
    {
      const float q = s->re[k] * s->re[k] + s->im[k] * s->im[k];
      // Empty bins count as -120 dB instead of taking the log of zero.
      const float level = q > 0.0f ? 10.0f * std::log10(q) : -120.0f;
      sumKL += static_cast<float>(k) * level;
      sumL += level;
    }
    // 32640 = sum of k, 357908480 = 256 * sum of k^2 - (sum of k)^2, k = 0..255
    slope = (256.0f * sumKL - 32640.0f * sumL) / 357908480.0f;
  }
  s->slope[s->slopeIndex] = slope;
  // The 64 slots cover 32 blocks, the same span as the other rings.
  s->slopeIndex = (s->slopeIndex + 1) % 64;
}

float SlopeFeatureSkew(const SlopeFeature* s)
{
  const float mean = Sum(s->slope) / 64.0f;
  float m3 = 0.0f;
  for (float v : s->slope)
  {
    const float d = v - mean;
    m3 += d * d * d;
  }
  m3 /= 64.0f;
  // Log of the absolute third central moment of the last 64 slopes; 0 when that moment is exactly
  // zero, as for all-zero slopes.
  return std::fabs(m3) > 0.0f ? std::log(std::fabs(m3)) : 0.0f;
}

// ---- periodicity of the energy envelope

void EnergyRhythmFeatureInit(EnergyRhythmFeature* s)
{
  *s = {};
}

void EnergyRhythmFeatureFrame(EnergyRhythmFeature* s, const float* x)
{
  // The 128 slots, at four frames per block, cover the last 32 blocks.
  s->energy[s->index] = MeanSquare256(x);
  s->index = (s->index + 1) % 128;
}

float EnergyRhythmFeaturePeak(EnergyRhythmFeature* s)
{
  // Uses 256 energies: the 128 history values, then the ring in chronological order, since index
  // points at its oldest slot.
  const float mean = (Sum(s->energy) + Sum(s->history)) / 256.0f;
  for (int i = 0; i < 128; ++i)
  {
    s->re[i] = s->history[i] - mean;
    s->re[128 + i] = s->energy[(s->index + i) % 128] - mean;
  }
  // Zero padding to 512 keeps the circular autocorrelation of 256 values from wrapping.
  std::fill(s->re + 256, s->re + 512, 0.0f);

  // The history keeps the 128 energies that precede the ring, evaluated every 32 frames.
  std::copy(s->history + 32, s->history + 128, s->history);
  // The appended slots are the ring's 32 oldest, which the next 32 frames overwrite. History stays
  // contiguous with the ring only if Peak runs every 32 frames. re is already filled, so the shift
  // affects only the next call.
  for (int i = 0; i < 32; ++i)
    s->history[96 + i] = s->energy[(s->index + i) % 128];

  AutocorrelateInPlace(s->re, s->im, 512);
  float peak = 0.0f;
  // Lags 30..255 frames of 256 samples, about 0.48 s to 4.08 s at 16 kHz.
  for (int lag = 30; lag < 256; ++lag)
    peak = std::max(peak, s->re[lag]);
  // Normalised by lag 0, so the result is at most 1 up to rounding.
  return s->re[0] > 0.0f ? peak / s->re[0] : 0.0f;
}

// ---- low-energy dips

void LowEnergyFeatureInit(LowEnergyFeature* s)
{
  *s = {};
}

void LowEnergyFeatureFrame(LowEnergyFeature* s, const float* x)
{
  s->energy[s->index] = MeanSquare256(x);
  s->index = (s->index + 1) % 128;
}

float LowEnergyFeatureCount(const LowEnergyFeature* s)
{
  const float mean = Sum(s->energy) / 128.0f;
  int count = 0;
  for (int i = 1; i < 128; ++i) // slot order, as the classifier was trained
    if (4.0f * s->energy[i] < mean && 4.0f * s->energy[i - 1] > mean)
      ++count;
  return static_cast<float>(count);
}

// ---- periodicity of the variance envelope

void VarianceRhythmFeatureInit(VarianceRhythmFeature* s)
{
  *s = {};
}

void VarianceRhythmFeatureFrame(VarianceRhythmFeature* s, const float* x)
{
  float sum = 0.0f;
  for (int m = 0; m < 256; ++m)
    sum += x[m];
  const float mu = sum / 256.0f;
  float var = 0.0f;
  for (int m = 0; m < 256; ++m)
    var += (x[m] - mu) * (x[m] - mu);
  s->variance[s->index] = var / 256.0f;
  s->index = (s->index + 1) % 128;
}

float VarianceRhythmFeaturePeak(VarianceRhythmFeature* s)
{
  // Dividing by the mean removes the level. A mean of 0 or NaN returns 0 and skips the history
  // update.
  const float scale = Sum(s->variance) / 128.0f;
  if (!(scale > 0.0f))
    return 0.0f;
  float u = 0.0f;
  for (float v : s->variance)
    u += v / scale;
  // u is the mean of the normalised values, 1 up to rounding, and centres the sequence.
  u /= 128.0f;
  for (int i = 0; i < 128; ++i)
    s->re[i] = s->variance[(s->index + i) % 128] / scale - u;
  std::fill(s->re + 128, s->re + 256, 0.0f);

  AutocorrelateInPlace(s->re, s->im, 256);

  float* smoothed = s->im; // scratch after the transform
  for (int lag = 0; lag < 128; ++lag)
  {
    const float r = s->re[lag];
    // Adds the previous two decisions' autocorrelations at weights 0.5 and 0.25; historyA holds
    // the previous one and historyB the one before it.
    smoothed[lag] = r + 0.5f * s->historyA[lag] + 0.25f * s->historyB[lag];
    s->historyB[lag] = s->historyA[lag];
    s->historyA[lag] = r;
  }
  float peak = 0.0f;
  // Lags 10..127 frames, about 0.16 s to 2.03 s at 16 kHz.
  for (int lag = 10; lag < 128; ++lag)
    peak = std::max(peak, smoothed[lag]);
  return smoothed[0] != 0.0f ? peak / smoothed[0] : 0.0f;
}

// ---- spectral change

void SpectralFluxFeatureInit(SpectralFluxFeature* s)
{
  *s = {};
}

void SpectralFluxFeatureFrame(SpectralFluxFeature* s, const float* x)
{
  // The peak floor of 1 keeps near-silent blocks from being scaled up to full range.
  float p = 1.0f;
  for (int m = 0; m < 1024; ++m)
    p = std::max(p, std::fabs(x[m]));
  const auto& w = HammingWindow1024();
  for (int m = 0; m < 1024; ++m)
  {
    s->re[m] = (x[m] / p) * w[m];
    s->im[m] = 0.0f;
  }
  ComplexFFT(s->re, s->im, 1024);

  float* magnitude = s->im; // bins 0..511 of the scratch array, after the transform
  float energy = 0.0f;
  for (int k = 0; k < 512; ++k)
  {
    const float q = s->re[k] * s->re[k] + s->im[k] * s->im[k];
    magnitude[k] = q > 0.0f ? std::sqrt(q) : 0.0f;
    energy += s->previous[k] * s->previous[k] + magnitude[k] * magnitude[k];
  }
  // norm is the RMS magnitude over this spectrum and the previous one (1024 values); all-zero
  // spectra use 1.
  const float norm = energy / 1024.0f > 0.0f ? std::sqrt(energy / 1024.0f) : 1.0f;

  float flux = 0.0f;
  for (int k = 0; k < 512; ++k)
  {
    if (k >= 7 && k <= 499) // 109 Hz to 7.8 kHz
    {
      const float d = (magnitude[k] - s->previous[k]) / norm;
      flux += d * d;
    }
    // Every bin is saved, including those outside the band, because the next norm uses all 512.
    s->previous[k] = magnitude[k];
  }
  s->flux[s->index] = flux;
  s->index = (s->index + 1) % 32;
}

float SpectralFluxFeatureLogMean(const SpectralFluxFeature* s)
{
  // 0.03125 is 1/32, the ring length.
  const float mean = Sum(s->flux) * 0.03125f;
  return mean > 0.0f ? std::log(mean) : 0.0f;
}

// ---- zero crossings

void ZeroCrossingFeatureInit(ZeroCrossingFeature* s)
{
  *s = {};
}

void ZeroCrossingFeatureFrame(ZeroCrossingFeature* s, const float* x)
{
  int count = 0;
  for (int m = 0; m < 256; ++m)
  {
    // The sign state carries across frames, so a crossing at a frame boundary counts once. Zero
    // samples keep the state. Starting non-negative, the first negative sample counts as a
    // crossing.
    if (s->negative && x[m] > 0.0f)
    {
      s->negative = 0;
      ++count;
    }
    else if (!s->negative && x[m] < 0.0f)
    {
      s->negative = 1;
      ++count;
    }
  }
  s->count[s->index] = static_cast<float>(count);
  s->index = (s->index + 1) % 128;
}

float ZeroCrossingMedianRatio(ZeroCrossingFeature* s)
{
  float sum = 0.0f;
  for (int i = 0; i < 128; ++i)
  {
    s->sorted[i] = s->count[i];
    sum += s->count[i];
  }
  // Descending selection sort; the first largest wins on ties.
  for (int i = 0; i < 127; ++i)
  {
    int best = i;
    for (int j = i + 1; j < 128; ++j)
      if (s->sorted[j] > s->sorted[best])
        best = j;
    std::swap(s->sorted[i], s->sorted[best]);
  }
  // The median is the middle two of the 128 counts; the ratio falls below 1 when a few frames
  // cross far more often than the rest.
  const float median = (s->sorted[63] + s->sorted[64]) * 0.5f;
  const float mean = sum / 128.0f;
  return mean != 0.0f ? median / mean : 0.0f;
}

float ZeroCrossingSkewness(const ZeroCrossingFeature* s)
{
  const float mean = Sum(s->count) / 128.0f;
  float m2 = 0.0f;
  float m3 = 0.0f;
  for (float v : s->count)
  {
    const float d = v - mean;
    m2 += d * d;
    m3 += d * d * d;
  }
  m2 /= 128.0f;
  m3 /= 128.0f;
  // Standardised third moment, m3 / m2^1.5; 0 when all counts are equal.
  return (std::fabs(m3) > 0.0f && m2 > 0.0f) ? m3 / (std::sqrt(m2) * m2) : 0.0f;
}
