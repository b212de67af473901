#include "engine/WindowPeakTracker.h"

#include "engine/LoudnessLevels.h"

#include <algorithm>

void WindowPeakTracker::Init(int32_t length)
{
  ringLength = std::max<int32_t>(1, length);
  std::vector<int32_t>(kBinCount, -1).swap(mBinTable);
  std::vector<int32_t>(static_cast<size_t>(ringLength), BinOf(0.0)).swap(mRing);
  Reset();
}

void WindowPeakTracker::Reset()
{
  std::fill(mBinTable.begin(), mBinTable.end(), -1);
  std::fill(mRing.begin(), mRing.end(), BinOf(0.0));
  currentLevel = 0.0;
  position = 0;
  wrapped = false;
}

double WindowPeakTracker::GetMaxDb(bool round)
{
  for (int32_t bin = static_cast<int32_t>(mBinTable.size()) - 1; bin >= 0; --bin) {
    if (mBinTable[bin] >= 0) {
      currentLevel = static_cast<double>(bin) / kBinCount * 290.0 - 145.0;
      break;
    }
  }
  return round ? Round1(currentLevel) : currentLevel;
}
