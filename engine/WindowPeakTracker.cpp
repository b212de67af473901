#include "engine/WindowPeakTracker.h"

#include "engine/BlockMax.h"
#include "engine/LoudnessLevels.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

void WindowPeakTracker::Init(int32_t length)
{
  ringLength = std::max<int32_t>(1, length);
  // About as many stretches as slots in each: a read scans both once.
  mStretchLength = std::max<int32_t>(16, static_cast<int32_t>(std::sqrt(static_cast<double>(ringLength))));
  const int32_t stretches = (ringLength + mStretchLength - 1) / mStretchLength;
  std::vector<double>(static_cast<size_t>(stretches), 0.0).swap(mStretchMax);
  mRing = ZeroedArray<double>(static_cast<size_t>(ringLength));
  const AmplitudeBins& bins = SharedAmplitudeBins();
  mLowestAmplitude = bins.lowest.data();
  mStartBin = bins.start.data();
  Reset();
}

void WindowPeakTracker::Reset()
{
  currentLevel = 0.0;
  position = 0;
  wrapped = false;
  BeginStretch(0);
}

void WindowPeakTracker::BeginStretch(int32_t stretch)
{
  mStretch = stretch;
  mStretchStart = stretch * mStretchLength;
  mStretchEnd = std::min(mStretchStart + mStretchLength, ringLength);
}

void WindowPeakTracker::CloseStretch()
{
  mStretchMax[static_cast<size_t>(mStretch)] = BlockMax(mRing.data() + mStretchStart, mStretchEnd - mStretchStart, 0.0);
  if (position == ringLength) {
    position = 0;
    wrapped = true;
    BeginStretch(0);
  } else {
    BeginStretch(mStretch + 1);
  }
}

double WindowPeakTracker::GetMaxDb(bool round)
{
  if (wrapped || position > 0) {
    // Closed stretches before the one being written hold only samples of this lap; after it,
    // once wrapped, only samples of the last lap that are still in the window. The stretch
    // being written holds both.
    const double* ring = mRing.data();
    double m = BlockMax(mStretchMax.data(), mStretch, 0.0);
    if (wrapped) {
      const int32_t after = static_cast<int32_t>(mStretchMax.size()) - mStretch - 1;
      m = BlockMax(mStretchMax.data() + mStretch + 1, after, m);
      m = BlockMax(ring + mStretchStart, mStretchEnd - mStretchStart, m);
    } else {
      m = BlockMax(ring + mStretchStart, position - mStretchStart, m);
    }
    currentLevel = static_cast<double>(BinOfAmplitude(m)) / kBinCount * 290.0 - 145.0;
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
