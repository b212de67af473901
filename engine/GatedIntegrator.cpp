#include "engine/GatedIntegrator.h"

#include "engine/LoudnessLevels.h"

#include <algorithm>

void GatedIntegrator::Init(int32_t cap, double absGate, double relGate)
{
  capacity = std::max<int32_t>(1, cap);
  std::vector<double>(static_cast<size_t>(capacity), 0.0).swap(mRing);
  std::vector<double>(static_cast<size_t>(capacity), 0.0).swap(mLevels);
  absoluteGate = absGate;
  relativeGate = relGate;
  Reset();
}

void GatedIntegrator::Reset()
{
  std::fill(mRing.begin(), mRing.end(), 0.0);
  std::fill(mLevels.begin(), mLevels.end(), 0.0);
  position = 0;
  wrapped = 0;
  blockSum = 0.0;
  mDrift.Restart(0.0);
  absoluteGatedLoudness = -144.0;
  integratedLoudness = -144.0;
}

void GatedIntegrator::AddBlock(double b)
{
  if (mRing.empty()) return;
  const double lb = LoudnessLevel(b);
  if (lb >= absoluteGate) {
    blockSum = std::max(blockSum - (wrapped ? mRing[position] : 0.0), 0.0) + b;
    mRing[position] = b;
    mLevels[position] = lb;
    ++position;
    // After a far louder block has left, or once an hour, the stored blocks are summed afresh.
    if (mDrift.NeedsResum(blockSum, blockSum) || (wrapped && position >= capacity)) {
      blockSum = SumValues(mRing.data(), static_cast<size_t>(StoredBlocks()));
      mDrift.Restart(blockSum);
    }
  }

  const int32_t n = StoredBlocks();
  if (n > 0) {
    absoluteGatedLoudness = LoudnessLevel(blockSum / n);
    const double threshold = absoluteGatedLoudness + relativeGate;
    double s = 0.0;
    int32_t c = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (mLevels[i] >= threshold) {
        s += mRing[i];
        ++c;
      }
    }
    integratedLoudness = c > 0 ? LoudnessLevel(s / c) : -144.0;
  } else {
    absoluteGatedLoudness = integratedLoudness;
  }

  if (position >= capacity) {
    position = 0;
    wrapped = 1;
  }
}
