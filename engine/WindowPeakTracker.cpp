#include "engine/WindowPeakTracker.h"

#include "engine/LoudnessLevels.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

void WindowPeakTracker::Init(int32_t length)
{
  ringLength = std::max<int32_t>(1, length);
  std::vector<int32_t>(kBinCount, -1).swap(mBinTable);
  mRing = ZeroedArray<int32_t>(static_cast<size_t>(ringLength));
  const AmplitudeBins& bins = SharedAmplitudeBins();
  mLowestAmplitude = bins.lowest.data();
  mStartBin = bins.start.data();
  Reset();
}

void WindowPeakTracker::Reset()
{
  std::fill(mBinTable.begin(), mBinTable.end(), -1);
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

const WindowPeakTracker::AmplitudeBins& WindowPeakTracker::SharedAmplitudeBins()
{
  // Built on first use (thread-safe), read-only afterwards.
  static const AmplitudeBins bins = BuildAmplitudeBins();
  return bins;
}

WindowPeakTracker::AmplitudeBins WindowPeakTracker::BuildAmplitudeBins()
{
  const WindowPeakTracker levels; // the fixed level span every tracker bins by
  const auto binOf = [&levels](double a) { return levels.BinOf(AmplitudeDb(a)); };
  const auto fromBits = [](uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
  };
  const auto toBits = [](double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
  };
  const int32_t bottom = binOf(0.0);
  const int32_t top = binOf(kAmplitudeCap);
  std::vector<double> lowest(kBinCount + 1, 0.0);
  for (int32_t b = bottom + 1; b <= top; ++b) {
    // The boundary's amplitude in closed form lies within some dozens of ulps of the first
    // amplitude that reaches the bin, mostly above it: bracket that amplitude around it (wider
    // if need be), then halve on the bit patterns (positive doubles order like their bits).
    const auto reaches = [&](uint64_t u) { return binOf(fromBits(u)) >= b; };
    const uint64_t estimate = toBits(std::exp((b * 0.1 - 145.0) * 0.11512925464970228));
    uint64_t width = 32;
    uint64_t lo = estimate - 4 * width, hi = estimate + width;
    while (lo > 0 && reaches(lo)) {
      hi = lo;
      lo = lo > width ? lo - width : 0;
      width *= 2;
    }
    while (!reaches(hi)) {
      lo = hi;
      hi += width;
      width *= 2;
    }
    while (hi - lo > 1) {
      const uint64_t mid = lo + (hi - lo) / 2;
      if (reaches(mid))
        hi = mid;
      else
        lo = mid;
    }
    const uint64_t u = hi;
    lowest[static_cast<size_t>(b)] = fromBits(u);
  }
  for (int32_t b = top + 1; b <= kBinCount; ++b) lowest[static_cast<size_t>(b)] = std::numeric_limits<double>::infinity();

  std::vector<int16_t> start(static_cast<size_t>(kKeyCount));
  int32_t b = 0;
  for (int64_t k = 0; k < kKeyCount; ++k) {
    const double low = fromBits(static_cast<uint64_t>(k + kKeyBase) << kKeyShift);
    const double next = fromBits(static_cast<uint64_t>(k + 1 + kKeyBase) << kKeyShift);
    // The last bin whose lowest amplitude is at or below the key's lowest (keys ascend).
    while (b + 1 <= kBinCount && lowest[static_cast<size_t>(b) + 1] <= low) ++b;
    // One comparison decides only if no second boundary lies within the key.
    if (k + 1 < kKeyCount && b + 2 <= kBinCount && lowest[static_cast<size_t>(b) + 2] < next)
      throw std::logic_error("amplitude key wider than a bin");
    start[static_cast<size_t>(k)] = static_cast<int16_t>(b);
  }
  return AmplitudeBins{std::move(lowest), std::move(start)};
}
