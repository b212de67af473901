#pragma once
#include "engine/ZeroedArray.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Highest level over a moving window of samples, read in 0.1 dB bins. The window keeps the
// magnitudes themselves with the largest of each stretch of the ring, so feeding a sample costs
// a copy and the bin (one logarithm's worth of work) is found only when the window is read.
// A level's bin follows the magnitude's (BinOfAmplitude), so the largest magnitude gives the
// largest bin exactly.
class WindowPeakTracker
{
public:
  static constexpr int32_t kBinCount = 2900;

  // Throws std::bad_alloc.
  void Init(int32_t ringLength);
  void Reset();

  // A level in dB: kept as the lowest magnitude of its bin, which reads back as the same bin.
  void Add(double x)
  {
    currentLevel = x;
    const double m = mLowestAmplitude[static_cast<size_t>(BinOf(x))];
    AddMagnitudes(&m, 1);
  }

  // A run of magnitudes (not negative; NaN reads as silence); the caller keeps currentLevel.
  void AddMagnitudes(const double* values, int32_t count)
  {
    while (count > 0) {
      const int32_t n = std::min(count, mStretchEnd - position);
      std::memcpy(mRing.data() + position, values, static_cast<size_t>(n) * sizeof(double));
      position += n;
      values += n;
      count -= n;
      if (position == mStretchEnd) CloseStretch();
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

  // The stretch ending at the write position is full: its largest magnitude is now fixed.
  void CloseStretch();
  // Makes stretch the one being written, from its start.
  void BeginStretch(int32_t stretch);

  // The magnitudes in the window, oldest overwritten first. A slot is read only once written
  // since the last reset.
  ZeroedArray<double> mRing;
  // Largest magnitude of each stretch of the ring as last filled; the stretch being written is
  // read from the ring itself.
  std::vector<double> mStretchMax;
  int32_t mStretchLength = 1;
  // The stretch being written: ring slots [mStretchStart, mStretchEnd).
  int32_t mStretch = 0;
  int32_t mStretchStart = 0;
  int32_t mStretchEnd = 1;
  const double* mLowestAmplitude = nullptr;
  const int16_t* mStartBin = nullptr;
};
