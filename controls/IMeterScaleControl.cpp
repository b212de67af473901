#include "controls/IMeterScaleControl.h"

#include <cmath>

#include "controls/MeterMath.h"
#include "controls/ValueText.h"
#include "kit/graphics/IGraphics.h"

IMeterScaleControl::IMeterScaleControl(const IRECT& bounds) : IControl(bounds), mBounds(bounds)
{
  UpdateTextStyles();
  SetDirty(true);
  SetScale(6, -60, 0, 0);
}

void IMeterScaleControl::SetStyle(int textSize, const IColor& textColor, const IColor& markLineColor,
                                  const IColor& majorTickColor, const IColor& minorTickColor, WDL_String unit)
{
  mTextSize = textSize;
  mTextColor = textColor;
  mMarkLineColor = markLineColor;
  mMajorTickColor = majorTickColor;
  mMinorTickColor = minorTickColor;
  mUnit = unit;
  UpdateTextStyles();
  SetDirty(true);
}

void IMeterScaleControl::SetScale(double max, double min, double refOffset, int scaleMode)
{
  mRefOffset = refOffset;
  mMax = std::floor(max - refOffset + 0.5);
  mMin = std::floor(min - refOffset + 0.5);
  mRange = mMax - mMin;
  if (mRange < 45) { mLabelStep = 3; mTickStep = 1; }
  else if (mRange < 66) { mLabelStep = 6; mTickStep = 3; }
  else { mLabelStep = 12; mTickStep = 6; }
  mScaleMode = scaleMode;
  SetDirty(true);
}

void IMeterScaleControl::UpdateTextStyles()
{
  mLabelText = IText(float(mTextSize), mTextColor, "Roboto-Regular", EAlign::Far, EVAlign::Middle);
  mScaleRect = IRECT(mBounds.L + 30, mBounds.T + 38, mBounds.R, mBounds.B - 20);
}

void IMeterScaleControl::OnResize()
{
  mBounds = mRECT;
  UpdateTextStyles();
  SetDirty(false);
}

float IMeterScaleControl::LevelY(double v) const
{
  return MeterY(mScaleRect.T, mScaleRect.B, MeterFraction(v, mMin, mRange));
}

void IMeterScaleControl::Line(IGraphics& g, double v, const IColor& c, float thickness)
{
  const float y = LevelY(v);
  g.DrawLine(c, mScaleRect.L, y, mScaleRect.R, y, nullptr, thickness);
}

void IMeterScaleControl::Label(IGraphics& g, double v, const std::string& text)
{
  const float y = LevelY(v), s = float(mTextSize);
  g.DrawText(mLabelText, text, IRECT(mBounds.L, y - s / 2, mScaleRect.L - 4, y + s / 2));
}

void IMeterScaleControl::Draw(IGraphics& g)
{
  // Max at or below min (or absurd ranges) leave the scale empty; only the unit is drawn.
  if (MeterRangeUsable(mRange) && mRange <= 100000)
  {
    if (mScaleMode == 0)
    {
      const int tick = int(mTickStep), label = int(mLabelStep);
      for (double v = mMax; v >= mMin; v -= 1)
        if (int(std::trunc(v)) % tick == 0)
          Line(g, v, mMinorTickColor, 1.0f);
      for (double e = mMax - mLabelStep; e >= mMin + mLabelStep; e -= 1)
        if (int(std::trunc(e)) % label == 0)
        {
          Line(g, e, mMajorTickColor, 1.5f);
          Label(g, e, SignedValueText(e));
        }
      Line(g, mMax, mMajorTickColor, 1.5f);
      Label(g, mMax, SignedValueText(mMax));
      Line(g, mMin, mMajorTickColor, 1.5f);
      Label(g, mMin, SignedValueText(mMin));
      if (mMin <= 0 && 0 <= mMax)
      {
        Line(g, 0, mMarkLineColor, 1.5f);
        Label(g, 0, "0.0");
      }
    }
    else if (mScaleMode >= 1 && mScaleMode <= 3)
    {
      const double* table = mScaleMode == 1 ? kScaleTableEBU : mScaleMode == 2 ? kScaleTableBS1770 : kScaleTableKSystem;
      for (int i = 0; i < 17; ++i)
        if (table[i] >= mMin && table[i] <= mMax)
        {
          Line(g, table[i], mMarkLineColor, 1.5f);
          Label(g, table[i], SignedValueText(table[i]));
        }
    }
  }

  if (!mUnit.IsEmpty())
  {
    const float s = float(mTextSize), h = float(mTextSize / 2), b = mScaleRect.B;
    g.DrawText(mLabelText, mUnit.Get(), IRECT(mBounds.L, b + h, mScaleRect.L - 4, b + h + s + h));
  }
}
