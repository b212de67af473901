#pragma once
#include <cstdint>
#include <vector>

// Delay by whole steps; length 0 passes the value straight through.
class RingDelay
{
public:
  // Throws std::bad_alloc.
  void Init(int32_t capacity);
  // Lengths are held to the capacity.
  void SetLength(int32_t length);
  void Clear();

  double Process(double x)
  {
    if (length <= 0) return x;
    const double out = mBuffer[position];
    mBuffer[position] = x;
    if (++position >= length) position = 0;
    return out;
  }

  int32_t capacity = 0;
  int32_t length = 0;
  int32_t position = 0;

private:
  std::vector<double> mBuffer;
};
