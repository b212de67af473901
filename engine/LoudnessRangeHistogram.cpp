/*
 * Keeps the loudness range of the newest blocks. A ring of bin indices remembers the last capacity
 * blocks and a Fenwick tree counts blocks per bin, so each Add can remove the oldest block once
 * the ring has wrapped. Add puts a block in a 0.1 dB bin above the absolute gate, updates powerSum
 * for the gated mean, derives the relative threshold and finds the low and high percentiles by
 * walking the tree. Init must run before Add; Reset empties the counts without freeing.
 */
#include "engine/LoudnessRangeHistogram.h"

#include "engine/LoudnessLevels.h"

#include <algorithm>
#include <cmath>

void LoudnessRangeHistogram::Init(int32_t cap, double absGate, double relGate, double lowPct,
                                  double highPct)
{
  capacity = std::max<int32_t>(1, cap);
  binCount = kBinCount;
  mBins = ZeroedArray<int32_t>(static_cast<size_t>(capacity));
  // The Fenwick tree is 1-based, so it takes binCount + 1 entries.
  std::vector<int32_t>(static_cast<size_t>(binCount) + 1, 0).swap(mCountTree);
  mTreeTop = 1;
  while (mTreeTop * 2 <= binCount) mTreeTop *= 2;
  absoluteGate = absGate;
  relativeGate = relGate;
  lowPercentile = lowPct;
  highPercentile = highPct;
  std::vector<double> powers(static_cast<size_t>(binCount));
  for (int32_t i = 0; i < binCount; ++i) powers[static_cast<size_t>(i)] = BinPower(i);
  mBinPowers.swap(powers);
  Reset();
}

void LoudnessRangeHistogram::Reset()
{
  std::fill(mCountTree.begin(), mCountTree.end(), 0);
  LRA = low = high = absoluteGatedLevel = -144.0;
  relativeThreshold = -144.0;
  powerSum = 0.0;
  position = 0;
  wrapped = false;
}

double LoudnessRangeHistogram::BinPower(int32_t bin) const
{
  const double level = BinLevel(bin);
  return level > -144.0 ? std::pow(10.0, level / 10.0) : 0.0;
}

void LoudnessRangeHistogram::CountBin(int32_t bin, int32_t change)
{
  for (int32_t i = bin + 1; i <= binCount; i += i & -i) mCountTree[static_cast<size_t>(i)] += change;
}

int32_t LoudnessRangeHistogram::CountBelow(int32_t bin) const
{
  int32_t n = 0;
  for (int32_t i = bin; i > 0; i -= i & -i) n += mCountTree[static_cast<size_t>(i)];
  return n;
}

int32_t LoudnessRangeHistogram::FirstBinAtOrAbove(double threshold) const
{
  int32_t lo = 0, hi = binCount;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (BinLevel(mid) >= threshold)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

double LoudnessRangeHistogram::GatedValue(int32_t k, int32_t below) const
{
  // The bin where the count from the bottom first exceeds below + k: the last prefix of the
  // tree that stays within it ends just under that bin.
  int32_t rest = below + std::max(k, 0);
  int32_t bin = 0;
  for (int32_t step = mTreeTop; step > 0; step /= 2) {
    const int32_t next = bin + step;
    if (next <= binCount && mCountTree[static_cast<size_t>(next)] <= rest) {
      bin = next;
      rest -= mCountTree[static_cast<size_t>(next)];
    }
  }
  return bin < binCount ? BinLevel(bin) : -144.0;
}

void LoudnessRangeHistogram::Add(double x)
{
  if (mBins.empty()) return;
  const double lx = PlainLevel(x);
  if (lx < absoluteGate) return;

  if (wrapped) {
    // Once wrapped, the slot about to be overwritten holds the oldest block, whose power and count
    // are taken out first.
    const int32_t k = mBins[position];
    powerSum -= mBinPowers[static_cast<size_t>(k)];
    CountBin(k, -1);
  }
  // With the gate at -70, a level of -23.45 gives (46.55 * 10), truncated to bin 465.
  int32_t bin = static_cast<int32_t>((std::clamp(lx, -70.0, 30.0) - absoluteGate) * 10.0);
  bin = std::clamp(bin, 0, binCount - 1); // only matters for gates other than -70
  powerSum += mBinPowers[static_cast<size_t>(bin)];
  mBins[position] = bin;
  CountBin(bin, 1);
  ++position;
  // The mean covers the stored blocks: position before wrapping, capacity after.
  absoluteGatedLevel = PlainLevel(powerSum / (wrapped ? capacity : position));

  relativeThreshold = relativeGate + absoluteGatedLevel;
  const bool everyBin = relativeGate < -140.0;
  const int32_t below = everyBin ? 0 : CountBelow(FirstBinAtOrAbove(relativeThreshold));
  const int32_t n = CountBelow(binCount) - below;
  if (n > 0) {
    // Percentile positions are rounded: 21 gated blocks give index 2 for the 10th and 19 for the
    // 95th.
    low = GatedValue(static_cast<int32_t>(std::floor((n - 1) * lowPercentile / 100.0 + 0.5)), below);
    high = GatedValue(static_cast<int32_t>(std::floor((n - 1) * highPercentile / 100.0 + 0.5)), below);
    LRA = Round1(std::max(high - low, 0.0));
  }

  if (position == capacity) {
    wrapped = true;
    position = 0;
  }
}
