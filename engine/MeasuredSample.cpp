#include "engine/MeasuredSample.h"

#include "engine/WideClones.h"

#include <bit>

// Magnitudes compare as their bit patterns, NaN and infinity above every finite value; the bound
// minus a larger pattern sets the top bit. Plain integer steps, so the loop vectorises.
ORVALEN3_WIDE_CLONES
bool AllMeasured(const double* v, int32_t count)
{
  constexpr uint64_t kMagnitude = ~(uint64_t{1} << 63);
  constexpr uint64_t kBound = std::bit_cast<uint64_t>(kMaxMeasuredAmplitude);
  uint64_t outside = 0;
  for (int32_t i = 0; i < count; ++i) outside |= kBound - (std::bit_cast<uint64_t>(v[i]) & kMagnitude);
  return (outside >> 63) == 0;
}
