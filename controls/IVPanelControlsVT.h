#pragma once
// Background panels: a plain filled panel, and a panel whose fill and frame follow its value.
#include "controls/IVControlLook.h"
#include "kit/graphics/IControl.h"

class IVPanelControlVT : public IControl
{
public:
  IVPanelControlVT(const IRECT& bounds, const IColor& fill, bool drawFrame, float roundness, const IColor& frameColor,
                   float frameThickness);
  void SetColor(const IColor& color);
  // Takes part in hit-testing but ignores clicks.
  void OnMouseDown(float, float, const IMouseMod&) override {}
  void OnMouseDblClick(float, float, const IMouseMod&) override {}
  void Draw(IGraphics& g) override;

  IPattern mFillPattern;
  bool mDrawFrame;
  float mRoundness;
  float mFrameThickness;
  IColor mFrameColor;
};

class IVPanelControlSwitchVT : public IControl
{
public:
  explicit IVPanelControlSwitchVT(const IRECT& bounds);
  void Draw(IGraphics& g) override;

  IPattern mOffPattern{COLOR_TRANSPARENT};
  IPattern mOnPattern{COLOR_TRANSPARENT};
  float mRoundness = 4.f;
  bool mDrawFrame = true;
  IColor mOffFrameColor{0, 0, 0, 0};
  IColor mOnFrameColor{192, 255, 128, 255};
};
