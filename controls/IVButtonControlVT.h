#pragma once
// Vector button: a two-state switch on a host parameter, or an action button reporting an action number
// on the press. Draws its look body and either its own labels or the parameter's display text.
#include "controls/IVControlLook.h"
#include "kit/WDL_String.h"
#include "kit/graphics/IControlBases.h"

class IVButtonControlVT : public ISwitchControlBase
{
public:
  IVButtonControlVT(const IRECT& bounds, int paramOrAction, const IVControlLook& look, bool isParamSwitch,
                    bool visible, bool ownLabels, const char* offText, const char* onText);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float, float, float, float, const IMouseMod&) override {}
  void OnMouseDblClick(float, float, const IMouseMod&) override {}
  void OnMouseWheel(float, float, const IMouseMod&, float) override {}
  void Draw(IGraphics& g) override;

  IVControlLook mLook;
  IPattern mBodyPattern;
  int mParamOrAction;
  bool mIsParamSwitch;
  bool mVisible;
  bool mOwnLabels;
  WDL_String mOffText;
  WDL_String mOnText;
};
