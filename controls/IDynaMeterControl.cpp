#include "controls/IDynaMeterControl.h"

#include <algorithm>
#include <cmath>

#include "controls/MeterMath.h"
#include "controls/RatioColor.h"
#include "controls/ValueText.h"
#include "kit/graphics/IGraphics.h"

IDynaMeterControl::IDynaMeterControl(const IRECT& bounds) : IMeterTextBlock(bounds) { SetDirty(true); }

void IDynaMeterControl::SetScale(double refOffset, double max, double min, const IColor& markColor,
                                 const IColor& barColor, const IColor& highRatioColor, const IColor& lowRatioColor)
{
  mRefOffset = refOffset;
  mMax = std::floor(max - refOffset + 0.5);
  mMin = std::floor(min - refOffset + 0.5);
  mRange = mMax - mMin;
  mMarkColor = markColor;
  mBarColor = barColor;
  mHighRatioColor = highRatioColor;
  mLowRatioColor = lowRatioColor;
  mBarDimColor = barColor.WithAlpha(32);
  mLow = mHigh = mAlertLevel = mCentre = 0;
  mMode = 0;
  SetDirty(true);
}

void IDynaMeterControl::OnResize()
{
  UpdateRects();
  UpdateTextStyles();
}

float IDynaMeterControl::BarEdge(double absLevel) const
{
  return MeterY(mBarRect.T, mBarRect.B, MeterFraction(absLevel - mRefOffset, mMin, mRange));
}

float IDynaMeterControl::MarkY(double absLevel) const
{
  return MeterYExact(mBarRect.T, mBarRect.B, MeterFraction(absLevel - mRefOffset, mMin, mRange));
}

void IDynaMeterControl::Draw(IGraphics& g)
{
  DrawCaption(g);
  g.FillRect(mBarDimColor, mBarRect);
  // A ratio or level at the floor is no measurement (Dial gating before any dialogue, for one): the
  // readouts show no value there, so the bar shows none either.
  const bool hasValue = MeterHasValue(mLow) && (mMode != 0 || MeterHasValue(mHigh));
  if (!mActive || !hasValue)
    return;
  const float L = mBarRect.L, R = mBarRect.R, s = mPeakText.mSize;
  const bool scaleUsable = MeterRangeUsable(mRange);

  if (mMode == 0)
  {
    const double range = mHigh - mLow;
    if (range > 0 && scaleUsable)
    {
      const float yh = BarEdge(mHigh), yl = BarEdge(mLow);
      g.FillRect(mBarColor, IRECT(L, yh, R, yl));
      g.DrawText(mPeakText, SignedValueText(mHigh - mRefOffset), IRECT(L, yh, R, yh + s));
      g.DrawText(mPeakText, SignedValueText(mLow - mRefOffset), IRECT(L, yl - s, R, yl));
    }
    g.DrawText(mValueText, range > 0 ? SignedValueText(range) : "0.0", mValueRect);
  }
  else if (mMode == 1 || mMode == 2)
  {
    const double v = mLow, a = mAlertLevel, c = mCentre;
    if (scaleUsable)
    {
      const IColor col = RatioColor(mLowRatioColor, mHighRatioColor, v, a);
      g.FillRect(col, IRECT(L, BarEdge(c + v / 2), R, BarEdge(c - v / 2)));
      const float yUp = MarkY(c + a / 2), yMid = MarkY(c), yLo = MarkY(c - a / 2);
      g.FillRect(mMarkColor, IRECT(L, yUp, R, yUp + 1));
      g.FillRect(mMarkColor, IRECT(L, yMid, R, yMid + 1));
      g.FillRect(mMarkColor, IRECT(L, yLo, R, yLo + 1));
      g.DrawText(mPeakText, ValueText(a / 2), IRECT(L, yUp, R, yUp + s));
      g.DrawText(mPeakText, ValueText(-a / 2), IRECT(L, yLo + 1 - s, R, yLo + 1));
    }
    // This field always carries a sign for non-negative ratios, so a ratio that rounds to zero reads "+0.0".
    const std::string text = ValueText(v);
    g.DrawText(mValueText, text == "0.0" ? "+0.0" : (v >= 0 ? SignedValueText(v) : text), mValueRect);
  }
}
