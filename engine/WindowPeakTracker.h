#pragma once
#include <cstdint>
#include <vector>

// Highest level over a moving window of samples, kept in 0.1 dB bins so the maximum is found
// by a scan of the bins instead of the ring.
class WindowPeakTracker
{
public:
  static constexpr int32_t kBinCount = 2900;

  // Throws std::bad_alloc.
  void Init(int32_t ringLength);
  void Reset();

  void Add(double x) { AddBinned(x, BinOf(x)); }

  // Add with the bin of x already worked out by BinOf (a block of them can be binned at once).
  void AddBinned(double x, int32_t bin)
  {
    currentLevel = x;
    if (wrapped) {
      const int32_t old = mRing[position];
      if (mBinTable[old] == position) mBinTable[old] = -1;
    }
    mBinTable[bin] = position;
    mRing[position] = bin;
    if (++position >= ringLength) {
      position = 0;
      wrapped = true;
    }
  }

  double GetMaxDb(bool round);

  double currentLevel = 0.0;
  bool wrapped = false;
  int32_t position = 0;
  int32_t ringLength = 0;
  double topLevel = 145.0;
  double bottomLevel = -145.0;
  double span = 290.0;

  int32_t BinOf(double x) const
  {
    double c = x;
    if (!(c >= bottomLevel + 1.0)) c = bottomLevel + 1.0; // NaN lands in the bottom bin
    if (c > topLevel - 1.0) c = topLevel - 1.0;
    return static_cast<int32_t>((c - bottomLevel) / span * kBinCount);
  }

private:

  std::vector<int32_t> mBinTable;
  // The bin of each level in the window; the bin is all that is ever read back.
  std::vector<int32_t> mRing;
};
