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

bool IDynaMeterControl::OnScale(double absLevel) const
{
  const double rel = absLevel - mRefOffset;
  return rel >= mMin && rel <= mMax;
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
      // A bar shorter than two labels keeps only the upper one, so they never print over each other.
      const IRECT high(L, yh, R, yh + s), low(L, yl - s, R, yl);
      DrawFitted(g, mPeakText, SignedValueText(mHigh - mRefOffset), high);
      if (!low.Intersects(high))
        DrawFitted(g, mPeakText, SignedValueText(mLow - mRefOffset), low);
    }
    DrawFitted(g, mValueText, range > 0 ? SignedValueText(range) : "0.0", mValueRect);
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
      // A marker beyond the scale sits on the bar's edge and its label would only pile up there (in
      // silence all three do), so only markers on the scale are labelled, and never one over the other.
      const IRECT up(L, yUp, R, yUp + s), lo(L, yLo + 1 - s, R, yLo + 1);
      const bool upShown = OnScale(c + a / 2);
      if (upShown)
        DrawFitted(g, mPeakText, ValueText(a / 2), up);
      if (OnScale(c - a / 2) && !(upShown && lo.Intersects(up)))
        DrawFitted(g, mPeakText, ValueText(-a / 2), lo);
    }
    // This field always carries a sign for non-negative ratios, so a ratio that rounds to zero reads "+0.0".
    const std::string text = ValueText(v);
    DrawFitted(g, mValueText, text == "0.0" ? "+0.0" : (v >= 0 ? SignedValueText(v) : text), mValueRect);
  }
}
