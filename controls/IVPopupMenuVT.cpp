/*
 * Enum selector drawn as a look body holding the parameter's value text. A click opens the kit's
 * value prompt, and the wheel steps through indices when mWheelSteps is set. When mVisible is
 * false nothing is drawn, but the mouse still works.
 */
#include "controls/IVPopupMenuVT.h"

#include <algorithm>

#include "controls/ValueText.h"
#include "kit/IParam.h"
#include "kit/graphics/IGraphics.h"

IVPopupMenuVT::IVPopupMenuVT(const IRECT& bounds, int paramIdx, const IVControlLook& look, bool wheelSteps,
                             bool visible)
  : IControl(bounds, paramIdx), mWheelSteps(wheelSteps), mVisible(visible), mLook(look),
    mBodyPattern(look.mBackgroundColor)
{
  mText = look.mLabelText;
  // The prompt is always enabled, since the menu is how the control changes its value.
  DisablePrompt(false);
  mDblAsSingleClick = true;
}

void IVPopupMenuVT::OnMouseDown(float, float, const IMouseMod&) { PromptUserInput(0); }

void IVPopupMenuVT::OnMouseWheel(float, float, const IMouseMod&, float d)
{
  const IParam* p = GetParam();
  // A range of 0, NaN or less leaves nothing to step through.
  if (!mWheelSteps || !p || !(p->GetRange() > 0))
    return;
  // A fractional notch truncates to 0 and does nothing.
  if (int(d) == 0)
    return;
  // A positive d moves to a lower index. Example: range 4, current 3 and d 1 give index 2 and
  // value 0.5.
  const int index = int(p->FromNormalized(GetValue())) - int(d);
  SetValue(std::clamp(index / p->GetRange(), 0.0, 1.0));
  SetDirty(true);
}

void IVPopupMenuVT::Draw(IGraphics& g)
{
  if (!mVisible)
    return;
  DrawLookBody(g, mRECT, mBodyPattern, mLook, &mBlend);
  if (const IParam* p = GetParam())
    g.DrawText(mText, ParamDisplayText(*p), mRECT);
}
