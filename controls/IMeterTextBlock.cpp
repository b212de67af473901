/*
 * Lays out the shared meter parts as fixed bands of the control rect and builds their fonts.
 * UpdateRects and UpdateTextStyles run in that order after a resize, because the second one
 * resizes the value band. SetLabels rebuilds only the fonts.
 */
#include "controls/IMeterTextBlock.h"

#include "kit/graphics/IGraphics.h"

IMeterTextBlock::IMeterTextBlock(const IRECT& bounds) : IControl(bounds)
{
  UpdateRects();
  UpdateTextStyles();
}

void IMeterTextBlock::SetLabels(const IColor& textColor, int captionSize, WDL_String caption, int valueSize,
                                WDL_String noValueText)
{
  mCaptionSize = captionSize;
  mValueSize = valueSize;
  mCaption = caption;
  mNoValueText = noValueText;
  mCaptionColor = textColor;
  mValueColor = textColor;
  mPeakTextColor = IColor(255, 255, 255, 255);
  UpdateTextStyles();
  SetDirty(true);
}

void IMeterTextBlock::UpdateRects()
{
  const IRECT& r = mRECT;
  // The caption takes the top 9 pixels, the alert box rows 16 to 25, and the bar runs from row 30
  // to 16 above the bottom.
  mCaptionRect = IRECT(r.L, r.T, r.R, r.T + 9);
  mAlertRect = IRECT(r.L, r.T + 16, r.R, r.T + 25);
  mBarRect = IRECT(r.L, r.T + 30, r.R, r.B - 16);
  mValueRect = IRECT(r.L, r.B - 9, r.R, r.B);
}

void IMeterTextBlock::UpdateTextStyles()
{
  mCaptionText = IText(float(mCaptionSize), mCaptionColor, "Roboto-Regular", EAlign::Center, EVAlign::Middle);
  mValueText = IText(float(mValueSize), mValueColor, "Roboto-Regular", EAlign::Far, EVAlign::Middle);
  mPeakText = IText(float(mValueSize), mPeakTextColor, "Roboto-Regular", EAlign::Far, EVAlign::Middle);
  // This replaces the 9-pixel value band from UpdateRects with one as tall as the value text size.
  mValueRect = IRECT(mRECT.L, mRECT.B - float(mValueSize), mRECT.R, mRECT.B);
}

void IMeterTextBlock::DrawCaption(IGraphics& g)
{
  if (!mCaption.IsEmpty())
    DrawFitted(g, mCaptionText, mCaption.Get(), mCaptionRect);
}

void IMeterTextBlock::DrawFitted(IGraphics& g, const IText& t, const std::string& str, const IRECT& r)
{
  // FitText shrinks the style to the rect's width, and the string is then drawn in the full rect.
  g.DrawText(g.FitText(t, str, r.W()), str, r);
}
