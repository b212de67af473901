/*
 * Sizes and clears the delay's zeroed buffer and keeps length and position inside the capacity.
 */
#include "engine/RingDelay.h"

#include <algorithm>

void RingDelay::Init(int32_t cap)
{
  capacity = std::max<int32_t>(0, cap);
  std::vector<double>(static_cast<size_t>(capacity), 0.0).swap(mBuffer);
  length = std::min(length, capacity);
  position = 0;
}

void RingDelay::SetLength(int32_t len)
{
  length = std::clamp(len, 0, capacity);
  // A position past a shortened length restarts at 0; the max keeps slot 0 valid when length is 0.
  if (position >= std::max(length, 1)) position = 0;
}

void RingDelay::Clear()
{
  std::fill(mBuffer.begin(), mBuffer.end(), 0.0);
  position = 0;
}
