#pragma once
#include <cmath>
#include <cstdint>

// What the meter takes in of a sample. A NaN or an infinity counts as silence, and a finite
// value is bounded at +300 dBFS: in the weighting filters' states and the windows' sums either
// would otherwise become a NaN that stays for good. The audio itself passes unchanged.
inline constexpr double kMaxMeasuredAmplitude = 1e15;

inline double MeasuredSample(double x)
{
  if (std::fabs(x) <= kMaxMeasuredAmplitude) return x;
  return std::isfinite(x) ? std::copysign(kMaxMeasuredAmplitude, x) : 0.0;
}

// True when every value of v[0..count) is taken in as it stands (the common case), checked
// without a branch per value.
bool AllMeasured(const double* v, int32_t count);

inline void CopyMeasured(const double* v, int32_t count, double* out)
{
  for (int32_t i = 0; i < count; ++i) out[i] = MeasuredSample(v[i]);
}
