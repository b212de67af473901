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
  std::vector<int32_t>(static_cast<size_t>(binCount), 0).swap(mHistogram);
  absoluteGate = absGate;
  relativeGate = relGate;
  lowPercentile = lowPct;
  highPercentile = highPct;
  Reset();
}

void LoudnessRangeHistogram::Reset()
{
  std::fill(mHistogram.begin(), mHistogram.end(), 0);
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

double LoudnessRangeHistogram::GatedValue(int32_t k) const
{
  // Walking the bins upwards and counting copies gives the same value as building the
  // ascending list of levels and indexing it, without writing up to an hour of values.
  const bool everyBin = relativeGate < -140.0;
  int32_t seen = 0;
  for (int32_t i = 0; i < binCount; ++i) {
    const int32_t c = mHistogram[i];
    if (c <= 0) continue;
    const double level = BinLevel(i);
    if (!everyBin && !(level >= relativeThreshold)) continue;
    seen += c;
    if (k < seen) return level;
  }
  return -144.0;
}

void LoudnessRangeHistogram::Add(double x)
{
  if (mBins.empty()) return;
  const double lx = PlainLevel(x);
  if (lx < absoluteGate) return;

  if (wrapped) {
    const int32_t k = mBins[position];
    powerSum -= BinPower(k);
    mHistogram[k] -= 1;
  }
  int32_t bin = static_cast<int32_t>((std::clamp(lx, -70.0, 30.0) - absoluteGate) * 10.0);
  bin = std::clamp(bin, 0, binCount - 1); // only matters for gates other than -70
  powerSum += BinPower(bin);
  mBins[position] = bin;
  mHistogram[bin] += 1;
  ++position;
  absoluteGatedLevel = PlainLevel(powerSum / (wrapped ? capacity : position));

  relativeThreshold = relativeGate + absoluteGatedLevel;
  const bool everyBin = relativeGate < -140.0;
  int32_t n = 0;
  for (int32_t i = 0; i < binCount; ++i) {
    const int32_t c = mHistogram[i];
    if (c > 0 && (everyBin || BinLevel(i) >= relativeThreshold)) n += c;
  }
  if (n > 0) {
    low = GatedValue(static_cast<int32_t>(std::floor((n - 1) * lowPercentile / 100.0 + 0.5)));
    high = GatedValue(static_cast<int32_t>(std::floor((n - 1) * highPercentile / 100.0 + 0.5)));
    LRA = Round1(std::max(high - low, 0.0));
  }

  if (position == capacity) {
    wrapped = true;
    position = 0;
  }
}
