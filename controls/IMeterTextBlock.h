#pragma once
// Caption, alert box, bar and value-text layout shared by the bar meter and the range meter.
#include <string>

#include "kit/WDL_String.h"
#include "kit/graphics/IControl.h"

class IMeterTextBlock : public IControl
{
public:
  explicit IMeterTextBlock(const IRECT& bounds);

  void SetLabels(const IColor& textColor, int captionSize, WDL_String caption, int valueSize, WDL_String noValueText);
  void UpdateRects();
  void UpdateTextStyles();

  IRECT mCaptionRect, mAlertRect, mBarRect, mValueRect;
  WDL_String mCaption{"xxx"};
  WDL_String mNoValueText{"---"};
  int mCaptionSize = 11;
  int mValueSize = 9;
  IColor mCaptionColor{255, 0, 0, 0};
  IText mCaptionText;
  IColor mValueColor{255, 0, 0, 0};
  IColor mPeakTextColor{255, 255, 255, 255};
  IText mValueText;
  IText mPeakText;

protected:
  void DrawCaption(IGraphics& g);
  // Draws str in r, smaller when it is wider than the meter: channel meters are only 20 pixels wide.
  void DrawFitted(IGraphics& g, const IText& t, const std::string& str, const IRECT& r);
};
