/*
 * Maps a ratio to a blend position and mixes two colours channel by channel.
 */
#include "controls/RatioColor.h"

#include <algorithm>
#include <cmath>

double RatioBlend(double ratio, double alertMin)
{
  if (!std::isfinite(ratio) || !std::isfinite(alertMin))
    return 0.0;
  if (alertMin <= 0)
    return ratio >= alertMin / 2 ? 1.0 : 0.0;
  // Example: alertMin 10 gives ratio 5 → 0, ratio 10 → 0.5, ratio 15 and above → 1.
  const double clamped = std::clamp(ratio, alertMin / 2, 1.5 * alertMin);
  return (clamped - alertMin / 2) / alertMin;
}

IColor BlendColor(const IColor& low, const IColor& high, double t)
{
  // Example: t 0.5 between 0 and 255 gives 127.
  auto mix = [t](int a, int b) { return int(std::trunc(a * (1 - t) + b * t)); };
  return IColor(mix(low.A, high.A), mix(low.R, high.R), mix(low.G, high.G), mix(low.B, high.B));
}
