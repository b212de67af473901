#pragma once
// Level-to-pixel mapping shared by the meters, the range meter and the scale.
#include <algorithm>
#include <cmath>

// Fraction of a bar for a relative level; 0 when the scale has no height or the level is not a number,
// so a max at or below min can never divide by zero or put NaN into coordinates.
inline double MeterFraction(double relative, double min, double range)
{
  if (!(range > 0) || !std::isfinite(range) || !std::isfinite(relative) || !std::isfinite(min))
    return 0.0;
  return std::clamp((relative - min) / range, 0.0, 1.0);
}

// y of a fraction within (top, bottom), truncated to whole pixels and clamped. The small allowance keeps
// an exact pixel (308 x 60/66 = 280) from losing one to rounding of the fraction.
inline float MeterY(float top, float bottom, double f)
{
  const double y = bottom - std::trunc((bottom - top) * f + 1e-9);
  return float(std::clamp<double>(y, top, bottom));
}

// y of a fraction without truncation (peak and marker lines).
inline float MeterYExact(float top, float bottom, double f) { return float(bottom - (bottom - top) * f); }

// Levels below -143.9 stand for no value (shown as "-inf" or "---").
inline bool MeterHasValue(double level) { return std::isfinite(level) && level >= -143.9; }

inline bool MeterRangeUsable(double range) { return range > 0 && std::isfinite(range); }
