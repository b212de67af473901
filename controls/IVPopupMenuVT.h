#pragma once
// Enum selector: shows the parameter's value text in a look body; a click opens the kit's menu of the
// value texts, the wheel optionally steps through them.
#include "controls/IVControlLook.h"
#include "kit/graphics/IControl.h"

class IVPopupMenuVT : public IControl
{
public:
  IVPopupMenuVT(const IRECT& bounds, int paramIdx, const IVControlLook& look, bool wheelSteps, bool visible);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  void Draw(IGraphics& g) override;

  bool mWheelSteps;
  bool mVisible;
  IVControlLook mLook;
  IPattern mBodyPattern;
};
