/*
 * Designs and runs frequency weighting for one channel. Init picks a mode, designs the biquad
 * sections that mode uses for the sample rate and sets a calibration gain. Process in the header,
 * or ProcessBlock here, then runs one channel. ProcessBlocks batches channels, sending runs of
 * consecutive Leq(K) filters through vector lanes four, two or one at a time and the rest one slot
 * at a time through ProcessBlock. Reset clears filter state and keeps the designs.
 */
#include "engine/WeightingFilter.h"
#include "engine/KWeightLanes.h"
#include "engine/WideClones.h"

#include "engine/SampleRateRange.h"

#include <algorithm>
#include <cmath>

namespace {

// Custom corners are clamped to this range before design.
constexpr double kCustomMinFreq = 10.0;
constexpr double kCustomMaxFreq = 22000.0;

} // namespace

void WeightingFilter::SetCalibration(double dB)
{
  mCalibrationDb = dB;
  // 0.11512925464970228 is ln(10)/20, so this is 10^(dB/20): -0.671 dB gives about 0.926.
  mGain = std::exp(dB * 0.11512925464970228);
}

void WeightingFilter::DesignHighFrequencySet(double fs)
{
  // At 48 kHz this places f1 at 24000 - 4000 = 20000 Hz and f2 at 24000 - 2000 = 22000 Hz.
  const double f1 = fs * 0.5 - fs * 0.083333;
  const double f2 = fs * 0.5 - fs * 0.083333 * 0.5;
  double g3, g4, f5, q5;
  if (fs <= 44100.0) {
    g3 = 0.0; g4 = -1.2; f5 = 12400.0; q5 = 0.48;
  } else if (fs <= 48000.0) {
    g3 = 0.5; g4 = -1.0; f5 = 12600.0; q5 = 0.48;
  } else if (fs <= 96000.0) {
    g3 = 8.0; g4 = -3.0; f5 = 12400.0; q5 = 0.5;
  } else if (fs <= 192000.0) {
    g3 = 10.0; g4 = 2.0; f5 = 12400.0; q5 = 0.5;
  } else {
    // Above 192 kHz both shelves have 0 dB gain.
    g3 = 0.0; g4 = 0.0; f5 = 12400.0; q5 = 0.48;
  }
  // Sections 3 to 5 form the shared tail of the A, B and C chains.
  mS[3].Design(Biquad::kHighShelf, f1, 0.5, g3, fs);
  mS[4].Design(Biquad::kHighShelf, f2, 0.5, g4, fs);
  mS[5].Design(Biquad::kLowPass2x, f5, q5, 0.0, fs);
}

bool WeightingFilter::Init(int32_t mode, double fs, double lcFreq, int32_t lcSlope, double hcFreq,
                           int32_t hcSlope)
{
  // Both checks run before any member changes, so a refused call leaves the filter as it was.
  if (!IsSupportedSampleRate(fs)) return false;
  if (mode == kCustom && !(std::isfinite(lcFreq) && std::isfinite(hcFreq))) return false;

  mMode = mode;
  // Only the sections the mode's chain reads are designed; the others keep whatever they held.
  switch (mode) {
  case kLeqK:
    SetCalibration(-0.671);
    Biquad::DesignBilinear(mKHighPass, 38.13547087611304, 0.0, 0.0, 1.00499489871469,
                           0.50032703732504, fs);
    Biquad::DesignBilinear(mKHighShelf, 1681.974450955532, 1.25872093023256, 1.0,
                           1.58486470113086, 0.70717523695542, fs);
    break;
  case kLeqA:
  case kLeqA3:
    // Leq(A3) uses Leq(A)'s sections and differs only in calibration.
    SetCalibration(mode == kLeqA ? 1.99 : 4.99);
    mS[0].Design(Biquad::kLowShelf, 30.0, 0.6, 2.0, fs);
    mS[1].Design(Biquad::kHighPass, 30.0, 0.4, 0.0, fs);
    mS[2].Design(Biquad::kHighPass, 239.0, 0.29, 0.0, fs);
    DesignHighFrequencySet(fs);
    break;
  case kLeqB:
    SetCalibration(0.2);
    mS[1].Design(Biquad::kHighPass, 74.0, 0.39, 0.0, fs);
    DesignHighFrequencySet(fs);
    break;
  case kLeqC:
    SetCalibration(0.1);
    mS[0].Design(Biquad::kLowShelf, 10.0, 0.6, -4.0, fs);
    mS[1].Design(Biquad::kHighPass, 15.0, 0.41, 0.0, fs);
    DesignHighFrequencySet(fs);
    break;
  case kLeqM:
    if (fs <= 48000.0) {
      SetCalibration(6.2);
      mS[1].Design(Biquad::kResonator, 7100.0, 0.5, 0.0, fs);
      mS[2].Design(Biquad::kLowPass2x, 10800.0, 0.82, 0.0, fs);
      mS[3].Design(Biquad::kLowPass2x, 10800.0, 0.82, 0.0, fs);
      mS[4].Design(Biquad::kHighShelf, 12300.0, 0.7, -6.0, fs);
      mS[5].Design(Biquad::kHighShelf, 19000.0, 0.64, 8.0, fs);
      mS[6].Design(Biquad::kHighShelf, 16000.0, 0.7, 0.4, fs);
    } else {
      // Above 192 kHz the 96-192 kHz design is used, so every rate gets a defined curve.
      const bool upTo96k = fs <= 96000.0;
      SetCalibration(6.3);
      mS[1].Design(Biquad::kResonator, 7700.0, 0.5, 0.0, fs);
      mS[2].Design(Biquad::kLowPass2x, 10700.0, 0.8, 0.0, fs);
      mS[3].Design(Biquad::kLowPass2x, 10700.0, 0.8, 0.0, fs);
      mS[4].Design(Biquad::kLowPass2x, 10700.0, 0.8, 0.0, fs);
      mS[5].Design(Biquad::kHighShelf, 30000.0, 0.7, upTo96k ? 24.0 : 12.0, fs);
      mS[6].Design(Biquad::kHighShelf, 15500.0, 0.7, upTo96k ? 0.0 : 1.0, fs);
    }
    break;
  case kCustom: {
    SetCalibration(0.0);
    // For example, lcFreq 5 becomes 10 and hcFreq 30000 becomes 22000.
    const double lc = std::clamp(lcFreq, kCustomMinFreq, kCustomMaxFreq);
    const double hc = std::clamp(hcFreq, kCustomMinFreq, kCustomMaxFreq);
    mC[0].Design(Biquad::kHighPass, lc, 0.7, 0.0, fs);
    mC[1].Design(Biquad::kHighPass, lc, 0.7, 0.0, fs);
    mC[2].Design(Biquad::kLowPass2x, hc, 0.7, 0.0, fs);
    mC[3].Design(Biquad::kLowPass2x, hc, 0.7, 0.0, fs);
    // A nonzero slope value adds the second section of that cut in Process.
    mSecondLowCut = lcSlope;
    mSecondHighCut = hcSlope;
    break;
  }
  // kOff and unknown modes have unity gain, and Process returns the input unchanged.
  default:
    SetCalibration(0.0);
    break;
  }
  return true;
}

void WeightingFilter::Reset()
{
  mKHighShelf.ClearState();
  mKHighPass.ClearState();
  // Every section is cleared, whether or not the current mode uses it.
  for (auto& s : mS) s.ClearState();
  for (auto& s : mC) s.ClearState();
}

void WeightingFilter::ProcessBlock(const double* in, double* out, int32_t count, double weight)
{
  // The mode is chosen once per block; each sample takes the same steps as Process.
  switch (mMode) {
  case kLeqK:
    for (int32_t s = 0; s < count; ++s) out[s] = mKHighShelf.Process(mKHighPass.Process(in[s])) * mGain * weight;
    break;
  case kLeqA:
  case kLeqA3:
  case kLeqB:
  case kLeqC:
  case kLeqM:
  case kCustom:
    for (int32_t s = 0; s < count; ++s) out[s] = Process(in[s]) * weight;
    break;
  default:
    // The default path applies only the weight, as Process applies no gain there.
    for (int32_t s = 0; s < count; ++s) out[s] = in[s] * weight;
    break;
  }
}

namespace {

template <typename V, int N>
inline void KWeightLanes(KBiquad* const* hp, KBiquad* const* shelf, const double* gain, const double* weight,
                         const double* const* in, double* const* out, int32_t length)
{
  // Lane j of each result goes to out[j][s], sample by sample over [0, length).
  kweight::Run<V, N>(hp, shelf, gain, weight, in, 0, length, [out](int32_t s, const V& r) {
    for (int j = 0; j < N; ++j) out[j][s] = kweight::Lane(r, j);
  });
}

ORVALEN3_WIDE_CLONES
void KWeight4(KBiquad* const* hp, KBiquad* const* shelf, const double* gain, const double* weight,
              const double* const* in, double* const* out, int32_t length)
{
  KWeightLanes<kweight::Quad, 4>(hp, shelf, gain, weight, in, out, length);
}

void KWeight2(KBiquad* const* hp, KBiquad* const* shelf, const double* gain, const double* weight,
              const double* const* in, double* const* out, int32_t length)
{
  KWeightLanes<kweight::Pair, 2>(hp, shelf, gain, weight, in, out, length);
}

// One slot alone: on local copies the state stays in registers, where on the filter's own
// members every output store could overwrite it.
void KWeight1(KBiquad* const* hp, KBiquad* const* shelf, const double* gain, const double* weight,
              const double* const* in, double* const* out, int32_t length)
{
  KWeightLanes<double, 1>(hp, shelf, gain, weight, in, out, length);
}

} // namespace

void WeightingFilter::ProcessBlocks(WeightingFilter* const* filters, const double* const* in, double* const* out,
                                    const double* weights, int32_t count, int32_t length)
{
  int32_t j = 0;
  while (j < count) {
    int32_t run = 0;
    while (j + run < count && run < 4 && filters[j + run]->mMode == kLeqK) ++run;
    if (run >= 1) {
      // A run of 3 takes 2 lanes, and the third slot starts the next pass. For example, modes
      // K,K,K,A,K group as {0,1}, {2}, then slot 3 through ProcessBlock, then {4}.
      const int32_t lanes = run == 4 ? 4 : run >= 2 ? 2 : 1;
      KBiquad* hp[4];
      KBiquad* shelf[4];
      double gain[4];
      for (int32_t i = 0; i < lanes; ++i) {
        hp[i] = &filters[j + i]->mKHighPass;
        shelf[i] = &filters[j + i]->mKHighShelf;
        gain[i] = filters[j + i]->mGain;
      }
      // Offsetting by j lets each kernel see its group's slots from index 0.
      if (lanes == 4)
        KWeight4(hp, shelf, gain, weights + j, in + j, out + j, length);
      else if (lanes == 2)
        KWeight2(hp, shelf, gain, weights + j, in + j, out + j, length);
      else
        KWeight1(hp, shelf, gain, weights + j, in + j, out + j, length);
      j += lanes;
    } else {
      // A slot that is not in Leq(K) runs alone through its own mode's chain.
      filters[j]->ProcessBlock(in[j], out[j], length, weights[j]);
      ++j;
    }
  }
}
