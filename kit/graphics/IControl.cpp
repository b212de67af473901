/*
 * Gives every control its default behaviour: it finds its bound parameter through the graphics
 * object's editor delegate, turns menu choices and typed text into normalized values, and keeps
 * value, dirty flag and rectangles in step. User input runs SetValueFromUserInput, then SetValue,
 * then SetDirty(true), which sends the value to the delegate and passes it to the other controls
 * bound to the same parameter. Values that come from the delegate go through SetValueFromDelegate
 * and only mark the control for redraw.
 */
#include "kit/graphics/IControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kit/IEditorDelegate.h"
#include "kit/IParam.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IPopupMenu.h"

IControl::IControl(const IRECT& bounds, int paramIdx) : mRECT(bounds), mTargetRECT(bounds), mParamIdx(paramIdx) {}

void IControl::SetGraphics(IGraphics* g, int tag, const std::string& group)
{
  mGraphics = g;
  mTag = tag;
  mGroup = group;
  // On attachment the control takes the parameter's current value, so it draws the right position
  // before any update reaches it.
  if (IParam* p = GetParam())
    mValue = p->GetNormalized();
}

IEditorDelegate* IControl::GetDelegate() const { return mGraphics ? mGraphics->GetDelegate() : nullptr; }

IParam* IControl::GetParam(int) const
{
  IEditorDelegate* d = GetDelegate();
  // A negative or stale index gives null rather than an out-of-range lookup.
  if (!d || mParamIdx < 0 || mParamIdx >= d->NParams())
    return nullptr;
  return d->GetParam(mParamIdx);
}

void IControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // Only a right click prompts; mDisablePrompt starts true, so by default PromptUserInput opens
  // nothing.
  if (mod.R)
    PromptUserInput(GetValIdxForPos(x, y));
}

void IControl::OnMouseDblClick(float x, float y, const IMouseMod&) { PromptUserInput(GetValIdxForPos(x, y)); }

void IControl::OnMouseOver(float, float, const IMouseMod&)
{
  const bool was = mMouseIsOver;
  mMouseIsOver = true;
  // Redraws only on entering, not on every move over the control.
  if (!was)
    SetDirty(false);
}

void IControl::OnMouseOut()
{
  mMouseIsOver = false;
  SetDirty(false);
}

void IControl::OnPopupMenuSelection(IPopupMenu* menu, int valIdx)
{
  IParam* p = GetParam();
  // Menu items count from the parameter's minimum: item 2 of a parameter whose minimum is 1 gives
  // 3, which is then normalized. A negative index means nothing was chosen.
  if (menu && p && !mDisablePrompt && menu->GetChosenItemIdx() >= 0)
    SetValueFromUserInput(p->ToNormalized(p->GetMin() + menu->GetChosenItemIdx()), valIdx);
}

void IControl::OnTextEntryCompletion(const char* str, int valIdx)
{
  IParam* p = GetParam();
  if (!p || !str)
    return;
  double v = 0.0;
  // The parameter's own display text is tried first, then a plain number; text such as "abc",
  // "inf" or "nan" leaves the value as it was.
  if (!p->MapDisplayText(str, &v))
  {
    char* end = nullptr;
    v = std::strtod(str, &end);
    if (end == str || !std::isfinite(v))
      return; // not a number: keep the value
  }
  SetValueFromUserInput(p->ToNormalized(v), valIdx);
}

void IControl::SetValueFromUserInput(double normalizedValue, int valIdx)
{
  // The choice is compared with the parameter, not with what the control last showed: the parameter
  // may have changed on a path that has not reached the control yet.
  const IParam* p = GetParam();
  // An unchanged value is not sent to the host again; the control is only brought in line with it.
  if ((p ? p->GetNormalized() : GetValue()) != normalizedValue)
  {
    SetValue(normalizedValue, valIdx);
    SetDirty(true, valIdx);
  }
  else
    SetValueFromDelegate(normalizedValue, valIdx);
}

void IControl::SetValueFromDelegate(double normalizedValue, int valIdx)
{
  if (GetValue() != normalizedValue)
  {
    SetValue(normalizedValue, valIdx);
    SetDirty(false, valIdx);
  }
}

void IControl::SetValue(double normalizedValue, int)
{
  // NaN and infinities become 0; anything else is clamped, so 1.3 becomes 1.
  mValue = std::isfinite(normalizedValue) ? std::clamp(normalizedValue, 0.0, 1.0) : 0.0;
}

void IControl::SetDirty(bool triggerAction, int)
{
  mDirty = true;
  // Without triggerAction, or with no parameter bound, the control is only marked for redraw.
  if (!triggerAction || mParamIdx < 0)
    return;
  IEditorDelegate* d = GetDelegate();
  if (d && GetParam())
  {
    // mValue is the clamped value from SetValue, not the raw input.
    d->SendParameterValueFromUI(mParamIdx, mValue, true);
    // Other controls showing the same parameter follow.
    mGraphics->ForControlWithParam(mParamIdx, [&](IControl& c) {
      // The others take it through SetValueFromDelegate, which sends nothing, so the update does
      // not loop back.
      if (&c != this)
        c.SetValueFromDelegate(mValue);
    });
  }
}

void IControl::SetDisabled(bool disable)
{
  mDisabled = disable;
  // A disabled control draws at a quarter of its weight through mBlend.
  mBlend.mWeight = disable ? 0.25f : 1.f;
  SetDirty(false);
}

void IControl::Hide(bool hide)
{
  mHide = hide;
  SetDirty(false);
}

void IControl::SetRECT(const IRECT& r)
{
  mRECT = r;
  OnResize();
  mDirty = true;
}

void IControl::SetTargetAndDrawRECTs(const IRECT& r)
{
  mTargetRECT = r;
  mMouseIsOver = false;
  // The mouse-over flag is cleared because the control may no longer lie under the pointer;
  // SetRECT also runs OnResize.
  SetRECT(r);
}

void IControl::SetPosition(float x, float y)
{
  // Both rectangles move by the same offset: moving a control whose L is 10 to x = 30 shifts both
  // by 20.
  const float dX = x - mRECT.L, dY = y - mRECT.T;
  mTargetRECT = mTargetRECT.GetTranslated(dX, dY);
  SetRECT(mRECT.GetTranslated(dX, dY));
}

void IControl::SetValueToDefault(int valIdx)
{
  if (IParam* p = GetParam())
  {
    // The default goes through SetDirty(true), so the host receives it as it would a user's
    // change.
    SetValue(p->GetDefault(true), valIdx);
    SetDirty(true, valIdx);
  }
}

void IControl::PromptUserInput(int valIdx) { PromptUserInput(mRECT, valIdx); }

void IControl::PromptUserInput(const IRECT& bounds, int valIdx)
{
  if (!mDisablePrompt && mGraphics && GetParam())
    mGraphics->PromptUserInput(*this, bounds, valIdx);
}
