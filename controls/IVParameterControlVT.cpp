/*
 * Value field on a parameter: drags and the wheel change the normalized value, snapping to the
 * parameter's step when it is stepped. The text constructor draws text only; the look constructor
 * also sets mDrawBody and draws the body. The range variant clamps its value between neighbouring
 * parameters each time it is marked dirty.
 */
#include "controls/IVParameterControlVT.h"

#include <algorithm>
#include <cmath>

#include "controls/ValueText.h"
#include "kit/IEditorDelegate.h"
#include "kit/IParam.h"

IVParameterControlVT::IVParameterControlVT(const IRECT& bounds, int paramIdx, const IText& text, EDirection direction,
                                           double gearing, bool disablePrompt, bool showUnit)
  : IKnobControlBase(bounds, paramIdx, direction, gearing), mShowUnit(showUnit)
{
  mText = text;
  DisablePrompt(disablePrompt);
}

IVParameterControlVT::IVParameterControlVT(const IRECT& bounds, int paramIdx, const IVControlLook& look,
                                           EDirection direction, double gearing, bool disablePrompt, bool showUnit)
  : IKnobControlBase(bounds, paramIdx, direction, gearing), mDrawBody(true), mLook(look),
    mBodyPattern(look.mBackgroundColor), mShowUnit(showUnit)
{
  mText = look.mLabelText;
  DisablePrompt(disablePrompt);
}

// Example: step 0.5, x 2.7 gives q 5.4, truncated to 5, result 2.5; x -2.7 gives -2.5, toward
// zero. x 2.9999999999 with step 1 lies within 1e-7 of 3 and stays 3. A step of 0 or below, or
// NaN, returns x unchanged.
double IVParameterControlVT::TruncateToStep(double x, double step)
{
  if (!(step > 0))
    return x;
  const double q = x / step;
  const double nearest = std::round(q);
  const double k = std::fabs(q - nearest) < 1e-7 ? nearest : std::trunc(q);
  return k * step;
}

double IVParameterControlVT::RoundToStep(double x, double step)
{
  return step > 0 ? std::round(x / step) * step : x;
}

void IVParameterControlVT::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mMouseDown = true;
  mMouseDragValue = GetValue();
  // The cursor is hidden here and shown again in OnMouseUp; the two calls must stay paired.
  if (mHideCursorOnDrag && GetUI())
    GetUI()->HideMouseCursor(true, true);
  // Alt-click resets to the default; OnMouseDrag then ignores Alt drags, so the reset is not
  // overwritten.
  if (mod.A)
    SetValueToDefault(GetValIdxForPos(x, y));
}

void IVParameterControlVT::OnMouseUp(float, float, const IMouseMod&)
{
  mMouseDown = false;
  if (mHideCursorOnDrag && GetUI())
    GetUI()->HideMouseCursor(false, true);
}

void IVParameterControlVT::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  if (mod.A)
    return;
  AccumulateDrag(dX, dY, mod);
  // v is snapped but mMouseDragValue is not changed here. Example: min 0, range 10, step 1 and v
  // 0.37 give real 3.7, truncated to 3, so v becomes 0.3.
  double v = mMouseDragValue;
  if (const IParam* p = GetParam(); p && p->GetStepped() && p->GetStep() > 0 && p->GetRange() > 0)
  {
    const double x = TruncateToStep(p->GetRange() * v + p->GetMin(), p->GetStep());
    v = (x - p->GetMin()) / p->GetRange();
  }
  SetValue(v);
  SetDirty(true);
}

void IVParameterControlVT::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  if (GetPromptDisabled() || !GetUI())
    return;
  // Saved here so SetValueFromUserInput can restore the mouse-over index from when the entry
  // opened.
  mSavedMouseOverIdx = GetUI()->GetMouseOver();
  PromptUserInput(mRECT, GetValIdxForPos(x, y));
}

void IVParameterControlVT::SetValueFromUserInput(double normalizedValue, int valIdx)
{
  if (!GetUI())
  {
    IControl::SetValueFromUserInput(normalizedValue, valIdx);
    return;
  }
  // The base call runs with the saved index, and the current one is put back afterwards.
  const int previous = GetUI()->GetMouseOver();
  GetUI()->SetMouseOverIndex(mSavedMouseOverIdx);
  IControl::SetValueFromUserInput(normalizedValue, valIdx);
  GetUI()->SetMouseOverIndex(previous);
}

void IVParameterControlVT::OnMouseWheel(float, float, const IMouseMod& mod, float d)
{
  // Ctrl makes a wheel notch ten times coarser for unstepped parameters.
  const double step = mod.C ? 0.1 : 0.01;
  double v = GetValue() + d * step;
  if (const IParam* p = GetParam(); p && p->GetStepped() && p->GetStep() > 0 && p->GetRange() > 0 && d != 0)
  {
    const double s = p->GetStep();
    // One step per event from the nearest step, so values a hair off the grid never lose a step.
    double x = RoundToStep(GetValue() * p->GetRange() + p->GetMin(), s) + (d > 0 ? s : -s);
    x = std::clamp(x, p->GetMin(), p->GetMax());
    // Rounding to three decimals removes floating residue left by the step addition.
    x = std::round(x * 1000.0) / 1000.0;
    v = (x - p->GetMin()) / p->GetRange();
  }
  SetValue(v);
  SetDirty(true);
}

void IVParameterControlVT::Draw(IGraphics& g)
{
  if (mDrawBody)
    DrawLookBody(g, mRECT, mBodyPattern, mLook, &mBlend);
  if (const IParam* p = GetParam())
    g.DrawText(DisabledAware(mText, IsDisabled()), ParamDisplayText(*p, mShowUnit), mRECT);
}

// The lower bound is the lower neighbour's real value plus mGap, and the upper bound is the upper
// neighbour's value minus mGap. A missing neighbour uses this parameter's own min or max. Example:
// lower neighbour 100 and gap 10 move a value of 105 up to 110. Clamping runs before the base
// SetDirty, so the clamped value is the one reported.
void IVParameterControlRangeVT::SetDirty(bool triggerAction, int valIdx)
{
  if (const IParam* p = GetParam())
  {
    const IEditorDelegate* d = GetDelegate();
    const IParam* lowerP = mLowerNeighbourIdx >= 0 && d ? d->GetParam(mLowerNeighbourIdx) : nullptr;
    const IParam* upperP = mUpperNeighbourIdx >= 0 && d ? d->GetParam(mUpperNeighbourIdx) : nullptr;
    const double lower = lowerP ? lowerP->Value() + mGap : p->GetMin();
    const double upper = upperP ? upperP->Value() - mGap : p->GetMax();
    const double v = std::min(upper, std::max(lower, p->FromNormalized(GetValue())));
    SetValue(p->ToNormalized(v));
  }
  IVParameterControlVT::SetDirty(triggerAction, valIdx);
}
