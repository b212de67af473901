/*
 * Declares the bar meter on the shared text layout. Its scale and value state are public fields
 * written by SetScale and SetValues and read by Draw.
 */
#pragma once
// Vertical level bar: caption, alert box, five coloured zones, peak-hold line with label, value text.
#include "controls/IMeterTextBlock.h"

class IMeterControl : public IMeterTextBlock
{
public:
  explicit IMeterControl(const IRECT& bounds);

  void SetScale(double refOffset, double max, const IColor& zone1, double split1, const IColor& zone2, double split2,
                const IColor& zone3, double split3, const IColor& zone4, double split4, const IColor& zone5,
                double min, const IColor& alertColor, const IColor& peakLineColor);
  void SetValues(double value, double altValue, double peakValue, double alert);

  void OnResize() override;
  void Draw(IGraphics& g) override;

  IColor mAlertColor;
  IColor mZoneColors[5];
  IColor mZoneDimColors[5];
  IColor mPeakLineColor;
  double mRefOffset = 0;
  double mMax = 6;
  double mSplits[4] = {};
  double mMin = -60;
  double mRange = 66;
  double mValue = -144.1;
  double mPeakValue = -144.1;
  double mAltValue = -144.1;
  int mShowAltValue = 0;
  double mAlert = 0;
  // Zone k spans fractions k+1 to k of the bar height, where 1 is the top and 0 the bottom;
  // entries 1 to 4 come from the splits.
  double mZoneFractions[6] = {1, 0, 0, 0, 0, 0};
};
