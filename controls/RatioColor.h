#pragma once
// The one colour rule of the PLR and PSR bars (range meter) and bands (history graph).
#include "kit/graphics/IGraphicsStructs.h"

// Blend position 0 (low colour) .. 1 (high colour) of a ratio against its alert minimum: 0 at half the
// minimum or less, 1 at one and a half times it or more. A minimum of 0 or below has no blend interval:
// the colour switches to high at half the minimum. A ratio or minimum that is not a finite number gives
// the low colour.
double RatioBlend(double ratio, double alertMin);
// Each channel trunc(low x (1 - t) + high x t).
IColor BlendColor(const IColor& low, const IColor& high, double t);
inline IColor RatioColor(const IColor& low, const IColor& high, double ratio, double alertMin)
{
  return BlendColor(low, high, RatioBlend(ratio, alertMin));
}
