#pragma once
#include <cstddef>

// Running sums of non-negative values (window powers, block powers) add each new value and
// subtract each leaving one. When a value far larger than the rest leaves, the rounding it
// left behind can be larger than everything still in the sum, and the sum would never come
// back. These helpers tell when to sum the stored values afresh.

// Sum of v[0..n) in four interleaved parts, so the pass vectorises.
inline double SumValues(const double* v, size_t n)
{
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 += v[i];
    s1 += v[i + 1];
    s2 += v[i + 2];
    s3 += v[i + 3];
  }
  for (; i < n; ++i) s0 += v[i];
  return (s0 + s1) + (s2 + s3);
}

// Watches a running sum against the largest value it has had since it was last summed afresh.
// A sum that fell below a millionth of that peak may be mostly rounding: the leaving values
// were each rounded at the peak's scale.
class SumDriftGuard
{
public:
  static constexpr double kDropRatio = 1e-6;

  // The sum was summed afresh (or cleared) and is now `sum`.
  void Restart(double sum) { mPeak = sum; }

  // `top` is the largest the sum has been since the last call.
  bool NeedsResum(double sum, double top)
  {
    if (top > mPeak) mPeak = top;
    return sum < mPeak * kDropRatio;
  }

private:
  double mPeak = 0.0;
};
