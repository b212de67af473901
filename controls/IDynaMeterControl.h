#pragma once
// Third bar of the loudness group: loudness range (mode 0) or a PLR/PSR bar centred on the short-term
// maximum with its alert-minimum markers (modes 1 and 2). Without data (inactive, or levels at the
// no-value floor) only the caption and the unlit bar are drawn.
#include "controls/IMeterTextBlock.h"

class IDynaMeterControl : public IMeterTextBlock
{
public:
  explicit IDynaMeterControl(const IRECT& bounds);

  void SetScale(double refOffset, double max, double min, const IColor& markColor, const IColor& barColor,
                const IColor& highRatioColor, const IColor& lowRatioColor);

  void OnResize() override;
  void Draw(IGraphics& g) override;

  IColor mBarColor{255, 127, 127, 127};
  IColor mBarDimColor{32, 127, 127, 127};
  IColor mHighRatioColor{255, 127, 127, 127};
  IColor mLowRatioColor{255, 127, 127, 127};
  IColor mMarkColor{255, 127, 127, 127};
  double mRefOffset = 0;
  double mMax = 6;
  double mMin = -60;
  double mRange = 66;
  double mLow = 0;
  double mHigh = 0;
  double mAlertLevel = 0;
  double mCentre = 0;
  int mMode = 0;
  bool mActive = false;

private:
  float BarEdge(double absLevel) const;
  float MarkY(double absLevel) const;
  bool OnScale(double absLevel) const;
};
