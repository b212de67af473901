/*
 * Implements the reusable control bases: switches that step through their states on each click,
 * knobs that turn relative drags into a clamped value, a bitmap helper that maps a value to a
 * frame, and plain panel, text and corner-resize controls. Clicks and drags call SetValue and then
 * SetDirty(true), so the value reaches the delegate through IControl.
 */
#include "kit/graphics/IControlBases.h"

#include <algorithm>
#include <cmath>

ISwitchControlBase::ISwitchControlBase(const IRECT& bounds, int paramIdx, int numStates)
  : IControl(bounds, paramIdx), mNumStates(std::max(1, numStates))
{
  // A double click counts as one more click, so quick clicks keep stepping.
  mDblAsSingleClick = true;
}

void ISwitchControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  // Two states toggle: a value above 0.5 becomes 0, any other becomes 1.
  if (mNumStates <= 2)
    SetValue(GetValue() > 0.5 ? 0.0 : 1.0);
  else
  {
    // With 4 states the steps are 0, 1/3, 2/3 and 1; the next sum, 4/3, passes 1.001 and wraps to
    // 0. The margin keeps a sum that rounds to just above 1 on the last state.
    const double v = GetValue() + 1.0 / (mNumStates - 1);
    SetValue(v > 1.001 ? 0.0 : v);
  }
  mMouseDown = true;
  SetDirty(true);
}

void ISwitchControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  mMouseDown = false;
  SetDirty(false);
}

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
  : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing > 0 ? gearing : 1.0)
{
}

void IKnobControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  mMouseDown = true;
  // A drag accumulates from the value the knob had when pressed.
  mMouseDragValue = GetValue();
  if (mHideCursorOnDrag && GetUI())
    GetUI()->HideMouseCursor(true, true);
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  mMouseDown = false;
  if (mHideCursorOnDrag && GetUI())
    GetUI()->HideMouseCursor(false, true);
  // The final value is sent once more, with action, when the mouse is released.
  SetDirty(true);
}

void IKnobControlBase::AccumulateDrag(float dX, float dY, const IMouseMod& mod)
{
  // Holding the control modifier makes a drag ten times finer.
  const double gearing = mod.C ? mGearing * 10.0 : mGearing;
  const IRECT r = GetKnobDragBounds();
  // T - B is negative, so dragging up (negative dY) raises the value: at gearing 1, a drag of 100
  // pixels up over a 100-pixel rectangle adds 1. A rectangle of zero size adds nothing.
  if (mDirection == EDirection::Vertical && r.H() > 0)
    mMouseDragValue += dY / double(r.T - r.B) / gearing;
  else if (mDirection == EDirection::Horizontal && r.W() > 0)
    mMouseDragValue += dX / double(r.R - r.L) / gearing;
  // Clamped on every step, so a drag past either end builds up no excess and turns back at once.
  mMouseDragValue = std::clamp(mMouseDragValue, 0.0, 1.0);
}

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  AccumulateDrag(dX, dY, mod);
  SetValue(mMouseDragValue);
  SetDirty(true);
}

int IBitmapBase::FrameForValue(double value, int nFrames)
{
  // Frames count from 1; fewer than two frames, or a value that is not finite, gives frame 1.
  if (nFrames < 2 || !std::isfinite(value))
    return 1;
  // Rounds to the nearest frame: with 3 frames, 0.3 gives floor(1.1) = 1, so frame 2; 0.2 gives
  // floor(0.9) = 0, so frame 1.
  const int frame = 1 + int(std::floor(value * (nFrames - 1) + 0.5));
  return std::clamp(frame, 1, nFrames);
}

void IBitmapBase::DrawBitmap(IGraphics& g, const IControl& c) const
{
  // The control's blend is passed, so a disabled control's bitmap dims as well.
  g.DrawBitmap(mBitmap, FrameRect(c.GetRECT()), FrameForValue(c.GetValue(), mBitmap.N()), c.GetBlend());
}

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
  : ISwitchControlBase(IRECT(x, y, x + bitmap.FW(), y + bitmap.FH()), paramIdx, bitmap.N()), IBitmapBase(bitmap)
{
}

void IBSwitchControl::OnMouseDown(float, float, const IMouseMod&)
{
  // A one-frame bitmap still toggles between 0 and 1 instead of dividing by zero.
  const int n = mBitmap.N();
  const double step = n > 1 ? 1.0 / (n - 1) : 1.0;
  const double v = GetValue() + step;
  SetValue(v > 1.001 ? 0.0 : v);
  mMouseDown = true;
  SetDirty(true);
}

IPanelControl::IPanelControl(const IRECT& bounds, const IColor& color) : IControl(bounds), mColor(color)
{
  mIgnoreMouse = true;
}

void IPanelControl::Draw(IGraphics& g) { g.FillRect(mColor, mRECT, &mBlend); }

ITextControl::ITextControl(const IRECT& bounds, const char* str, const IText& text, const IColor& bgColor,
                           bool setBoundsBasedOnStr)
  : IControl(bounds), mStr(str ? str : ""), mBGColor(bgColor)
{
  mText = text;
  mIgnoreMouse = true;
  (void)setBoundsBasedOnStr; // bounds are always the caller's
}

void ITextControl::Draw(IGraphics& g)
{
  g.FillRect(mBGColor, mRECT, &mBlend);
  // The text is skipped while this control is open in text entry, so the entry field and the text
  // do not overlap.
  if (!mStr.empty() && g.GetTextEntryControl() != this)
    g.DrawText(mText, mStr, mRECT, &mBlend);
}

void ITextControl::SetStr(const char* str)
{
  mStr = str ? str : "";
  SetDirty(false);
}

ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size)
  : IControl(IRECT(graphicsBounds.R - size, graphicsBounds.B - size, graphicsBounds.R, graphicsBounds.B)),
    mSize(size)
{
}

void ICornerResizerControl::OnMouseDown(float, float, const IMouseMod&)
{
  if (GetUI())
    GetUI()->SetResizingInProcess(true);
}

void ICornerResizerControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // The cursor is saved only on entering, so mPrevCursor keeps the one shown before, which
  // OnMouseOut restores.
  if (GetUI() && !mMouseIsOver)
    mPrevCursor = GetUI()->SetMouseCursor(ECursor::SizeNWSE);
  IControl::OnMouseOver(x, y, mod);
}

void ICornerResizerControl::OnMouseOut()
{
  if (GetUI())
    GetUI()->SetMouseCursor(mPrevCursor);
  IControl::OnMouseOut();
}

void ICornerResizerControl::OnRescale() { OnResize(); }

void ICornerResizerControl::OnResize()
{
  if (!GetUI())
    return;
  // The square of mSize stays pinned to the bottom-right corner of the window's current size.
  const float w = float(GetUI()->Width()), h = float(GetUI()->Height());
  mRECT = mTargetRECT = IRECT(w - mSize, h - mSize, w, h); // not SetRECT: that calls OnResize again
  mDirty = true;
}

void ICornerResizerControl::Draw(IGraphics& g)
{
  // White while hovered or while a resize is under way, grey otherwise.
  const IColor c = (mMouseIsOver || (GetUI() && GetUI()->GetResizingInProcess())) ? COLOR_WHITE
                                                                                  : IColor(255, 127, 127, 127);
  g.PathClear();
  // The triangle joins the bottom-left, top-right and bottom-right corners, filling the square's
  // lower-right half.
  g.PathMoveTo(mRECT.L, mRECT.B);
  g.PathLineTo(mRECT.R, mRECT.T);
  g.PathLineTo(mRECT.R, mRECT.B);
  g.PathClose();
  g.PathFill(IPattern(c));
}
