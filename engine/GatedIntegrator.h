#pragma once
#include "engine/RunningSum.h"

#include <cstdint>
#include <vector>

// Block store with absolute and relative gating: the integrated loudness of up to one hour of
// 100 ms hops. Levels are in the L form (with the -0.691 offset).
class GatedIntegrator
{
public:
  static constexpr int32_t kBlocksPerHour = 36000;

  // Sizes the ring and sets the gates; clears everything. Throws std::bad_alloc.
  void Init(int32_t capacity, double absoluteGate, double relativeGate);
  void Reset();
  void AddBlock(double blockMeanSquare);

  bool HasData() const { return wrapped || position > 0; }
  int32_t StoredBlocks() const { return wrapped ? capacity : position; }

  double blockSum = 0.0;
  double absoluteGatedLoudness = -144.0;
  int32_t capacity = 0;
  int32_t position = 0;
  int32_t wrapped = 0;
  double integratedLoudness = -144.0;
  double absoluteGate = -144.0;
  double relativeGate = -144.0;

private:
  std::vector<double> mRing;
  // The level of each stored block, kept beside it so the relative gate needs no logarithm
  // per block and hop; the values are exactly those the gate would compute.
  std::vector<double> mLevels;
  SumDriftGuard mDrift;
};
