#pragma once
#include <cstdint>

// The largest of start and v[0..count), taking `a > b ? a : b` at every step as a running
// maximum does, so NaN values are passed over. Four running maxima overlap their latency; the
// result is the same as one running maximum whenever start is not NaN.
inline double BlockMax(const double* v, int32_t count, double start)
{
  double m0 = start, m1 = start, m2 = start, m3 = start;
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    m0 = v[i] > m0 ? v[i] : m0;
    m1 = v[i + 1] > m1 ? v[i + 1] : m1;
    m2 = v[i + 2] > m2 ? v[i + 2] : m2;
    m3 = v[i + 3] > m3 ? v[i + 3] : m3;
  }
  for (; i < count; ++i) m0 = v[i] > m0 ? v[i] : m0;
  m0 = m1 > m0 ? m1 : m0;
  m2 = m3 > m2 ? m3 : m2;
  return m2 > m0 ? m2 : m0;
}
