#pragma once
#include <cmath>

// Sample rates the measurement accepts. Anything else (zero, negative, NaN, absurd) is refused
// before it reaches a division or an allocation.
inline constexpr double kMinSampleRate = 8000.0;
inline constexpr double kMaxSampleRate = 768000.0;

inline bool IsSupportedSampleRate(double sampleRate)
{
  return std::isfinite(sampleRate) && sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate;
}
