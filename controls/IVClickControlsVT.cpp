/*
 * Action controls report a fixed action number through ReportAction, which passes it to the
 * delegate as a parameter change from the UI. The visible button also shows a pressed state
 * between press and release; the hidden one only reports.
 */
#include "controls/IVClickControlsVT.h"

#include "kit/IEditorDelegate.h"
#include "kit/graphics/IGraphics.h"

void ReportAction(const IControl& c, int action)
{
  // Any negative action number reports nothing.
  if (action < 0)
    return;
  if (IEditorDelegate* d = c.GetDelegate())
    d->OnParamChange(action, kUI, -1);
}

IVClickButtonControlVT::IVClickButtonControlVT(const IRECT& bounds, int actionId, const IVControlLook& look,
                                               const char* label)
  : IControl(bounds), mActionId(actionId), mLook(look), mBodyPattern(look.mBackgroundColor)
{
  mText = look.mLabelText;
  // Double clicks count as single clicks, so fast repeated presses each report.
  mDblAsSingleClick = true;
  if (label) mLabel.Set(label);
}

void IVClickButtonControlVT::OnMouseDown(float, float, const IMouseMod&)
{
  ReportAction(*this, mActionId);
  SetValue(1.0);
  SetDirty(true);
}

void IVClickButtonControlVT::OnMouseUp(float, float, const IMouseMod&)
{
  SetValue(0.0);
  SetDirty(true);
}

void IVClickButtonControlVT::Draw(IGraphics& g)
{
  DrawLookBody(g, mRECT, mBodyPattern, mLook, &mBlend);
  g.DrawText(mText, mLabel.Get(), mRECT);
}

void IVClickControlHiddenVT::OnMouseDown(float, float, const IMouseMod&) { ReportAction(*this, mActionId); }
