#pragma once
// Style record of the kit's stock vector widgets: flags, geometry, a colour set and two text styles.
#include <array>

#include "kit/graphics/IGraphicsStructs.h"

enum EVColor
{
  kBG = 0, // background
  kFG,     // foreground: the selected or active part
  kPR,     // pressed
  kFR,     // frame
  kHL,     // highlight under the mouse
  kSH,     // shadow
  kX1,     // extras, free for a widget's own use
  kX2,
  kX3,
  kNumVColors
};

enum class EVShape { Rectangle, Ellipse };

struct IVStyle
{
  bool mHideCursor = true;    // while dragging
  bool mShowLabel = true;
  bool mShowValue = true;
  bool mDrawFrame = true;
  bool mDrawShadows = true;
  bool mEmboss = false;
  float mRoundness = 0.f;
  float mFrameThickness = 1.f;
  float mShadowOffset = 3.f;
  float mWidgetFrac = 1.f;    // share of the widget area the widget itself takes, centred
  float mAngle = 0.f;
  std::array<IColor, kNumVColors> mColors{
    IColor(255, 200, 200, 200), IColor(255, 60, 60, 60),  IColor(255, 255, 255, 255),
    IColor(255, 70, 70, 70),    IColor(30, 255, 255, 255), IColor(60, 0, 0, 0),
    IColor(255, 0, 0, 0),       IColor(255, 0, 0, 0),      IColor(255, 0, 0, 0)};
  IText mLabelText = DEFAULT_TEXT;
  IText mValueText = DEFAULT_TEXT;

  const IColor& GetColor(EVColor c) const { return mColors[c]; }
};
