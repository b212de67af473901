#pragma once
#include "engine/ZeroedArray.h"

#include <cstdint>
#include <vector>

// Loudness range on a 0.1 dB histogram over the last `capacity` short-term values.
// Levels are plain 10*log10 values (no -0.691 offset). The counts are kept as running prefix
// sums (a binary indexed tree), so the gated count and the percentile values of each Add are
// found in a few steps instead of walks over every bin.
class LoudnessRangeHistogram
{
public:
  static constexpr int32_t kBinCount = 1001;

  // Throws std::bad_alloc.
  void Init(int32_t capacity, double absoluteGate, double relativeGate, double lowPercentile,
            double highPercentile);
  void Reset();
  void Add(double meanSquare);

  bool HasData() const { return wrapped || position > 0; }

  int32_t position = 0;
  int32_t capacity = 0;
  int32_t binCount = kBinCount;
  bool wrapped = false;
  double absoluteGate = -70.0;
  double relativeGate = -20.0;
  double lowPercentile = 10.0;
  double highPercentile = 95.0;
  double LRA = -144.0;
  double powerSum = 0.0;
  double absoluteGatedLevel = -144.0;
  double relativeThreshold = -144.0;
  double low = -144.0;
  double high = -144.0;

private:
  double BinLevel(int32_t bin) const { return bin / 10.0 + absoluteGate; }
  double BinPower(int32_t bin) const;
  // Level of the k-th value (0-based) of the ascending list of gated values, of which `below`
  // values lie in bins under the gate.
  double GatedValue(int32_t k, int32_t below) const;
  // First bin whose level is at or above the threshold (binCount if none; levels rise with bins).
  int32_t FirstBinAtOrAbove(double threshold) const;
  void CountBin(int32_t bin, int32_t change);
  // Values stored in bins [0, bin).
  int32_t CountBelow(int32_t bin) const;

  ZeroedArray<int32_t> mBins;       // ring of stored bin indices, read only once written
  std::vector<int32_t> mCountTree;  // counts per bin as a binary indexed tree (1-based)
  std::vector<double> mBinPowers;   // BinPower of every bin
  int32_t mTreeTop = 1;             // highest power of two within binCount
};
