/*
 * Draws a vertical level meter from values set by SetValues, against a scale set by SetScale.
 * SetScale shifts the limits and zone splits by the reference offset and rounds the limits to
 * whole units. It also precomputes each zone's edge as a fraction of the range, which Draw turns
 * into pixel rows with the MeterMath helpers. Draw lays the dim zone backgrounds, then the lit bar
 * up to the current value, then the peak-hold line with its label, and last the value text. That
 * text falls back to the no-value text at or below -143.9 or when the value is not finite.
 */
#include "controls/IMeterControl.h"

#include <algorithm>
#include <cmath>

#include "controls/MeterMath.h"
#include "controls/ValueText.h"
#include "kit/graphics/IGraphics.h"

IMeterControl::IMeterControl(const IRECT& bounds) : IMeterTextBlock(bounds)
{
  SetDirty(true);
  SetScale(0, 6, IColor(255, 255, 0, 0), 0, IColor(255, 255, 255, 0), -6, IColor(255, 0, 255, 0), -12,
           IColor(255, 0, 0, 255), -24, IColor(255, 0, 0, 128), -60, IColor(255, 255, 0, 0),
           IColor(255, 127, 127, 127));
}

void IMeterControl::SetScale(double refOffset, double max, const IColor& zone1, double split1, const IColor& zone2,
                             double split2, const IColor& zone3, double split3, const IColor& zone4, double split4,
                             const IColor& zone5, double min, const IColor& alertColor, const IColor& peakLineColor)
{
  mRefOffset = refOffset;
  // Example: max 6 with reference offset -23 gives floor(29.5) = 29.
  mMax = std::floor(max - refOffset + 0.5);
  mMin = std::floor(min - refOffset + 0.5);
  const double splits[4] = {split1, split2, split3, split4};
  const IColor zones[5] = {zone1, zone2, zone3, zone4, zone5};
  for (int k = 0; k < 4; ++k)
    mSplits[k] = splits[k] - refOffset;
  for (int k = 0; k < 5; ++k)
  {
    mZoneColors[k] = zones[k];
    mZoneDimColors[k] = zones[k].WithAlpha(32);
  }
  mAlertColor = alertColor;
  mPeakLineColor = peakLineColor;
  mRange = mMax - mMin;
  mZoneFractions[0] = 1.0;
  for (int k = 0; k < 4; ++k)
    mZoneFractions[k + 1] = mRange > 0 ? (mSplits[k] - mMin) / mRange : 0.0;
  mZoneFractions[5] = 0.0;
  // The values are reset below -143.9, the cutoff Draw treats as no reading.
  mValue = mPeakValue = mAltValue = -144.1;
  mShowAltValue = 0;
  mAlert = 0;
  SetDirty(true);
}

void IMeterControl::SetValues(double value, double altValue, double peakValue, double alert)
{
  mValue = value;
  mAltValue = altValue;
  mPeakValue = peakValue;
  mAlert = alert;
  // Once values arrive, the text shows the alternate value until SetScale turns this off again.
  mShowAltValue = 1;
  SetDirty(true);
}

void IMeterControl::OnResize()
{
  UpdateRects();
  UpdateTextStyles();
  SetDirty(false);
}

void IMeterControl::Draw(IGraphics& g)
{
  DrawCaption(g);
  if (mAlert > 0.5)
    g.FillRect(mAlertColor, mAlertRect);

  const float L = mBarRect.L, T = mBarRect.T, R = mBarRect.R, B = mBarRect.B;
  // A scale without height (max at or below min) draws an empty bar rather than dividing by zero.
  if (MeterRangeUsable(mRange))
  {
    for (int k = 0; k < 5; ++k)
    {
      const float top = k == 0 ? MeterYExact(T, B, mZoneFractions[0]) : MeterY(T, B, mZoneFractions[k]);
      const float bottom = k == 0 ? std::clamp(MeterYExact(T, B, mZoneFractions[1]), T, B)
                                  : MeterY(T, B, mZoneFractions[k + 1]);
      if (bottom > top)
        g.FillRect(mZoneDimColors[k], IRECT(L, top, R, bottom));
    }

    const double h = MeterFraction(mValue - mRefOffset, mMin, mRange);
    const float yH = MeterY(T, B, h);
    // Zones are lit from the bottom up. Each zone below the value is filled whole, and the zone
    // containing the value stops at yH and ends the loop. With the default scale, a value at
    // fraction 0.6 fills zone 4 whole and zone 3 up to 0.6.
    for (int k = 4; k >= 0; --k)
    {
      const float lower = MeterY(T, B, mZoneFractions[k + 1]);
      const bool partial = k == 0 || h < mZoneFractions[k];
      const float top = partial ? yH : MeterY(T, B, mZoneFractions[k]);
      if (lower > top)
        g.FillRect(mZoneColors[k], IRECT(L, top, R, lower));
      if (partial)
        break;
    }

    const double p = MeterFraction(mPeakValue - mRefOffset, mMin, mRange);
    const float yp = MeterYExact(T, B, p);
    g.FillRect(mPeakLineColor, IRECT(L, yp, R, yp + 1));
    // The label appears only for a real peak. It sits one value-text height above the line.
    if (mPeakValue >= -143.9)
    {
      const float hv = mValueRect.H();
      DrawFitted(g, mPeakText, SignedValueText(mPeakValue - mRefOffset), IRECT(L, yp - hv, R, yp + 1 - hv));
    }
  }

  if (mValue < -143.9 || !std::isfinite(mValue))
    DrawFitted(g, mValueText, mNoValueText.Get(), mValueRect);
  else
    DrawFitted(g, mValueText, SignedValueText((mShowAltValue == 1 ? mAltValue : mValue) - mRefOffset), mValueRect);
}
