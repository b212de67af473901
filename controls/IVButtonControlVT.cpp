/*
 * Button that works either as a two-state parameter switch, leaving mouse handling to the switch
 * base, or as an action button. An action button reports its action on the press and shows pressed
 * until release. In action mode the base gets no parameter and only holds the pressed state.
 */
#include "controls/IVButtonControlVT.h"

#include "controls/IVClickControlsVT.h"
#include "controls/ValueText.h"
#include "kit/IParam.h"
#include "kit/graphics/IGraphics.h"

IVButtonControlVT::IVButtonControlVT(const IRECT& bounds, int paramOrAction, const IVControlLook& look,
                                     bool isParamSwitch, bool visible, bool ownLabels, const char* offText,
                                     const char* onText)
  : ISwitchControlBase(bounds, isParamSwitch ? paramOrAction : kNoParameter, 2), mLook(look),
    mBodyPattern(look.mBackgroundColor), mParamOrAction(paramOrAction), mIsParamSwitch(isParamSwitch),
    mVisible(visible), mOwnLabels(ownLabels)
{
  mText = look.mLabelText;
  if (offText) mOffText.Set(offText);
  if (onText) mOnText.Set(onText);
}

void IVButtonControlVT::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (mIsParamSwitch)
  {
    ISwitchControlBase::OnMouseDown(x, y, mod);
    return;
  }
  ReportAction(*this, mParamOrAction);
  // Value 1 drives the pressed look until OnMouseUp sets it back to 0.
  SetValue(1.0);
  SetDirty(true);
}

void IVButtonControlVT::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  if (mIsParamSwitch)
  {
    ISwitchControlBase::OnMouseUp(x, y, mod);
    return;
  }
  SetValue(0.0);
  SetDirty(true);
}

void IVButtonControlVT::Draw(IGraphics& g)
{
  // An invisible button still takes mouse events; only its drawing is skipped.
  if (!mVisible)
    return;
  DrawLookBody(g, mRECT, mBodyPattern, mLook, &mBlend);
  // Labels keep clear of the frame: a long one ("Clear", "OvLM") is drawn smaller rather than clipped.
  const auto label = [&](const IText& t, const std::string& str) {
    g.DrawText(g.FitText(t, str, mRECT.W() - 4.f), str, mRECT);
  };
  if (mOwnLabels)
  {
    // Own labels follow the value: the on text in the look's value style when above 0, otherwise
    // the off text, dimmed when disabled.
    if (GetValue() > 0)
      label(mLook.mValueText, mOnText.Get());
    else
      label(DisabledAware(mText, IsDisabled()), mOffText.Get());
  }
  else if (const IParam* p = GetParam())
    label(DisabledAware(mText, IsDisabled()), ParamDisplayText(*p));
}
