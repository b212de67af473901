#pragma once
// Action controls without a parameter: a visible click button and an invisible click area.
#include "controls/IVControlLook.h"
#include "kit/WDL_String.h"
#include "kit/graphics/IControl.h"

class IVClickButtonControlVT : public IControl
{
public:
  IVClickButtonControlVT(const IRECT& bounds, int actionId, const IVControlLook& look, const char* label);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float, float, float, float, const IMouseMod&) override {}
  void OnMouseDblClick(float, float, const IMouseMod&) override {}
  void OnMouseWheel(float, float, const IMouseMod&, float) override {}
  void Draw(IGraphics& g) override;

  int mActionId;
  IVControlLook mLook;
  IPattern mBodyPattern;
  WDL_String mLabel;
};

// Invisible click area over something drawn by other controls.
class IVClickControlHiddenVT : public IControl
{
public:
  IVClickControlHiddenVT(const IRECT& bounds, int actionId) : IControl(bounds), mActionId(actionId) {}

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float, float, const IMouseMod&) override {}
  void Draw(IGraphics&) override {}

  int mActionId;
};

// Reports an action number to the delegate as a change from the editor; -1 reports nothing.
void ReportAction(const IControl& c, int action);
