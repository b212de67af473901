/*
 * Draws a dB scale beside the meters. SetScale stores the limits relative to the reference offset,
 * rounded to whole units, and asks LevelScaleMarks for label and tick steps to suit the range.
 * Draw has LevelScaleMarks walk the marks for the chosen mode, and turns each one into a line
 * across the scale area or a right-aligned label in the left column, both placed through LevelY.
 * UpdateTextStyles rebuilds the label font and the scale area from mBounds, so it must follow any
 * change of size or bounds.
 */
#include "controls/IMeterScaleControl.h"

#include <cmath>

#include "controls/LevelScaleMarks.h"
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
  LevelScaleMarks::Steps(mRange, mLabelStep, mTickStep);
  mScaleMode = scaleMode;
  SetDirty(true);
}

void IMeterScaleControl::UpdateTextStyles()
{
  mLabelText = IText(float(mTextSize), mTextColor, "Roboto-Regular", EAlign::Far, EVAlign::Middle);
  // The scale area starts 38 pixels down and ends 20 above the bottom, leaving the left 30 pixels
  // for labels.
  mScaleRect = IRECT(mBounds.L + 30, mBounds.T + 38, mBounds.R, mBounds.B - 20);
}

void IMeterScaleControl::OnResize()
{
  // mBounds takes the new rect first, because UpdateTextStyles derives the scale area from it.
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
  // The label box is one text size tall, centred on the level, and ends 4 pixels short of the
  // scale area.
  g.DrawText(mLabelText, text, IRECT(mBounds.L, y - s / 2, mScaleRect.L - 4, y + s / 2));
}

void IMeterScaleControl::Draw(IGraphics& g)
{
  // Max at or below min (or absurd ranges) leave the scale empty; only the unit is drawn.
  const IColor* colors[3] = {&mMinorTickColor, &mMajorTickColor, &mMarkLineColor};
  LevelScaleMarks::ForEach(
    mScaleMode, mMax, mMin, mLabelStep, mTickStep,
    [&](double v, LevelScaleMarks::EKind kind) { Line(g, v, *colors[kind], kind == LevelScaleMarks::kMinor ? 1.0f : 1.5f); },
    [&](double v, const std::string& text) { Label(g, v, text); });

  if (!mUnit.IsEmpty())
  {
    // With text size 10, h is 5, so the unit is drawn in a 15-pixel box from 5 to 20 pixels below
    // the scale area.
    const float s = float(mTextSize), h = float(mTextSize / 2), b = mScaleRect.B;
    g.DrawText(mLabelText, mUnit.Get(), IRECT(mBounds.L, b + h, mScaleRect.L - 4, b + h + s + h));
  }
}
