#pragma once
// dB scale beside the meters: tick lines over the control, labels in a 30-pixel column at its left,
// the unit under the lowest label. Automatic steps ("Std") or one of three fixed mark tables.
#include "controls/LevelScaleMarks.h"
#include "kit/WDL_String.h"
#include "kit/graphics/IControl.h"

class IMeterScaleControl : public IControl
{
public:
  explicit IMeterScaleControl(const IRECT& bounds);

  void SetStyle(int textSize, const IColor& textColor, const IColor& markLineColor, const IColor& majorTickColor,
                const IColor& minorTickColor, WDL_String unit);
  void SetScale(double max, double min, double refOffset, int scaleMode);
  void UpdateTextStyles();

  void OnResize() override;
  void Draw(IGraphics& g) override;

  static constexpr const double* kScaleTableEBU = LevelScaleMarks::kTableEBU;
  static constexpr const double* kScaleTableBS1770 = LevelScaleMarks::kTableBS1770;
  static constexpr const double* kScaleTableKSystem = LevelScaleMarks::kTableKSystem;

  IRECT mScaleRect;
  IRECT mBounds;
  int mTextSize = 10;
  IColor mTextColor{255, 0, 0, 0};
  IText mLabelText;
  IColor mMajorTickColor{255, 127, 127, 127};
  IColor mMinorTickColor{255, 127, 127, 127};
  IColor mMarkLineColor{255, 0, 0, 0};
  double mMax = 6;
  double mMin = -60;
  double mRange = 66;
  double mLabelStep = 12;
  double mTickStep = 6;
  double mRefOffset = 0;
  WDL_String mUnit{"dBFS"};
  int mScaleMode = 0;

private:
  float LevelY(double v) const;
  void Line(IGraphics& g, double v, const IColor& c, float thickness);
  void Label(IGraphics& g, double v, const std::string& text);
};
