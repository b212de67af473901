#pragma once
#include "engine/ZeroedArray.h"

#include <cmath>
#include <cstdint>
#include <cstring>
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
    AddBin(bin);
  }

  // Add of a bin alone; the caller keeps currentLevel.
  void AddBin(int32_t bin)
  {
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

  // AddBin of a run of bins, with the ring position kept in registers.
  void AddBins(const int32_t* bins, int32_t count)
  {
    int32_t* table = mBinTable.data();
    int32_t* ring = mRing.data();
    const int32_t length = ringLength;
    int32_t pos = position;
    bool wrap = wrapped;
    for (int32_t i = 0; i < count; ++i) {
      if (wrap) {
        const int32_t old = ring[pos];
        if (table[old] == pos) table[old] = -1;
      }
      table[bins[i]] = pos;
      ring[pos] = bins[i];
      if (++pos >= length) {
        pos = 0;
        wrap = true;
      }
    }
    position = pos;
    wrapped = wrap;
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

  // BinOf(AmplitudeDb(a)) without the logarithm: the amplitude's octave and leading mantissa
  // bits pick a start bin, one comparison with the next bin's lowest amplitude settles it.
  int32_t BinOfAmplitude(double a) const
  {
    double m = std::fabs(a);
    m = m < kAmplitudeCap ? m : (m == m ? kAmplitudeCap : 0.0); // NaN reads as silence
    uint64_t bits;
    std::memcpy(&bits, &m, sizeof bits);
    int64_t key = static_cast<int64_t>(bits >> kKeyShift) - kKeyBase;
    key = key < 0 ? 0 : (key >= kKeyCount ? kKeyCount - 1 : key);
    const int32_t bin = mStartBin[static_cast<size_t>(key)];
    return bin + (m >= mLowestAmplitude[static_cast<size_t>(bin) + 1] ? 1 : 0);
  }

  // Smallest amplitude whose level falls in bin (0 for the bottom bin, infinity above the top).
  double LowestAmplitudeOfBin(int32_t bin) const { return mLowestAmplitude[static_cast<size_t>(bin)]; }

  static constexpr double kAmplitudeCap = 1e30; // far above the top bin's level

private:
  // Key: exponent and top 8 mantissa bits, 1/256 octave (0.024 dB) apart, less than a bin.
  static constexpr int kKeyShift = 44;
  static constexpr int64_t kKeyBase = (1023 - 26) << 8;  // 2^-26, below the -144 floor
  static constexpr int64_t kKeyCount = 52 << 8;          // up to 2^26, above the top level

  // The amplitude-to-bin tables: the same for every tracker, built once per process.
  struct AmplitudeBins
  {
    std::vector<double> lowest; // kBinCount + 1 entries, the last always infinity
    std::vector<int16_t> start; // per key: the bin of the key's lowest amplitude
  };
  static const AmplitudeBins& SharedAmplitudeBins();
  static AmplitudeBins BuildAmplitudeBins();

  std::vector<int32_t> mBinTable;
  // The bin of each level in the window; the bin is all that is ever read back. A slot is read
  // only once the ring has wrapped, so after it was written.
  ZeroedArray<int32_t> mRing;
  const double* mLowestAmplitude = nullptr;
  const int16_t* mStartBin = nullptr;
};
