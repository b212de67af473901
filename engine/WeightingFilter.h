#pragma once
#include "engine/Biquad.h"
#include "engine/KWeightLanes.h"

#include <cstdint>
#include <type_traits>

// Frequency weighting of one channel: a fixed chain of sections and a calibration gain.
class WeightingFilter
{
public:
  enum EMode : int32_t
  {
    kOff = 0,
    kLeqK = 1,
    kLeqA = 2,
    kLeqB = 3,
    kLeqC = 4,
    kLeqM = 5,
    kLeqA3 = 6,
    kCustom = 7,
  };

  // Designs the sections of the mode. Refuses (returns false, changes nothing) a sample rate
  // outside the supported range or a non-finite custom corner.
  bool Init(int32_t mode, double sampleRate, double lcFreq, int32_t lcSlope, double hcFreq,
            int32_t hcSlope);
  // Clears the state of every section; the design stays.
  void Reset();

  double Process(double v)
  {
    switch (mMode) {
    case kLeqK:
      return mKHighShelf.Process(mKHighPass.Process(v)) * mGain;
    case kLeqA:
    case kLeqA3:
      v = mS[0].Process(v);
      v = mS[1].Process(v);
      v = mS[2].Process(v);
      v = mS[3].Process(v);
      v = mS[4].Process(v);
      return mS[5].Process(v) * mGain;
    case kLeqB:
      v = mS[1].Process(v);
      v = mS[3].Process(v);
      v = mS[4].Process(v);
      return mS[5].Process(v) * mGain;
    case kLeqC:
      v = mS[0].Process(v);
      v = mS[1].Process(v);
      v = mS[3].Process(v);
      v = mS[4].Process(v);
      return mS[5].Process(v) * mGain;
    case kLeqM:
      v = mS[1].Process(v);
      v = mS[2].Process(v);
      v = mS[3].Process(v);
      v = mS[4].Process(v);
      v = mS[5].Process(v);
      return mS[6].Process(v) * mGain;
    case kCustom:
      v = mC[0].Process(v);
      if (mSecondLowCut) v = mC[1].Process(v);
      v = mC[2].Process(v);
      if (mSecondHighCut) v = mC[3].Process(v);
      return v * mGain;
    default:
      return v;
    }
  }

  // Runs a block through the chain, each result times `weight`: out[s] = Process(in[s]) * weight.
  void ProcessBlock(const double* in, double* out, int32_t count, double weight);

  // Several slots' blocks at once: out[j][s] = filters[j]->Process(in[j][s]) * weights[j].
  // Slots in Leq(K) run side by side in vector lanes, each lane taking exactly its own steps.
  static void ProcessBlocks(WeightingFilter* const* filters, const double* const* in, double* const* out,
                            const double* weights, int32_t count, int32_t length);

  // Whether every one of count slots weights in Leq(K).
  static bool AllLeqK(WeightingFilter* const* filters, int32_t count)
  {
    for (int32_t j = 0; j < count; ++j)
      if (filters[j]->mMode != kLeqK) return false;
    return true;
  }

  // Samples [from, to) of N slots (1 or 2), all in Leq(K), each result handed to use(s, r) as
  // it is formed: lane j of r is filters[j]->Process(in[j][s]) * weights[j]. Per-sample work
  // in use runs in the filters' own loop, beside their recursions.
  template <int N, typename Use>
  static void RunLeqK(WeightingFilter* const* filters, const double* const* in, const double* weights,
                      int32_t from, int32_t to, Use&& use)
  {
    static_assert(N == 1 || N == 2, "one or two slots");
    KBiquad* hp[N];
    KBiquad* shelf[N];
    double gain[N];
    for (int j = 0; j < N; ++j) {
      hp[j] = &filters[j]->mKHighPass;
      shelf[j] = &filters[j]->mKHighShelf;
      gain[j] = filters[j]->mGain;
    }
    using V = std::conditional_t<N == 1, double, kweight::Pair>;
    kweight::Run<V, N>(hp, shelf, gain, weights, in, from, to, use);
  }

  int32_t Mode() const { return mMode; }
  double CalibrationDb() const { return mCalibrationDb; }

  // Read by tests and by anyone checking the design.
  const KBiquad& KHighShelf() const { return mKHighShelf; }
  const KBiquad& KHighPass() const { return mKHighPass; }

private:
  void DesignHighFrequencySet(double fs);
  void SetCalibration(double dB);

  KBiquad mKHighShelf;
  KBiquad mKHighPass;
  Biquad mS[7];
  Biquad mC[4];
  int32_t mMode = kOff;
  double mCalibrationDb = 0.0;
  double mGain = 1.0;
  int32_t mSecondLowCut = 0;
  int32_t mSecondHighCut = 0;
};
