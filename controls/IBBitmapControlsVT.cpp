/*
 * Implements the bitmap controls declared in the header. Each control's bounds are sized from one
 * bitmap frame at the given position. The push and switch controls drive their parameter value,
 * while hover flags only cause a redraw. The update icon and the corner resizer report action
 * numbers through ReportAction. The resizer also moves itself to the window's bottom-right corner
 * on resize.
 */
#include "controls/IBBitmapControlsVT.h"

#include "controls/IVClickControlsVT.h"
#include "kit/graphics/IGraphics.h"

namespace
{
// Bounds are one frame wide and high with the top-left corner at x, y. For example, a
// 40-pixel-wide frame at x 10 ends at x 50.
IRECT BoundsAt(float x, float y, const IBitmap& bm) { return IRECT(x, y, x + bm.FW(), y + bm.FH()); }
} // namespace

IBBitmapControlVT::IBBitmapControlVT(float x, float y, const IBitmap& bitmap)
  : IControl(BoundsAt(x, y, bitmap)), IBitmapBase(bitmap)
{
}

void IBPushControlVT::OnMouseDown(float, float, const IMouseMod&)
{
  // The value is 1 on press and 0 on release, whatever the pointer position. SetDirty(true),
  // unlike the hover handlers' SetDirty(false), passes the value change on rather than only
  // redrawing.
  mMouseDown = true;
  SetValue(1.0);
  SetDirty(true);
}

void IBPushControlVT::OnMouseUp(float, float, const IMouseMod&)
{
  mMouseDown = false;
  SetValue(0.0);
  SetDirty(true);
}

void IBSwitchControlVT::OnMouseOver(float, float, const IMouseMod&)
{
  // Hover changes only what is drawn, so SetDirty(false) requests a redraw without reporting the
  // value.
  mHover = true;
  SetDirty(false);
}

void IBSwitchControlVT::OnMouseOut()
{
  mHover = false;
  SetDirty(false);
}

void IBSwitchControlVT::Draw(IGraphics& g)
{
  // An invisible switch draws nothing, not even the hover fill. Its mouse handlers are not gated
  // by mVisible.
  if (!mVisible)
    return;
  // The highlight is a faint white rounded rectangle (alpha 16) drawn beneath the bitmap, only
  // when highlighting is enabled and the pointer is over the control.
  if (mHoverHighlight && mHover)
    g.FillRoundRect(mHoverColor, FrameRect(mRECT), 2.f, &mBlend);
  DrawBitmap(g, *this);
}

IBUpdateControlVT::IBUpdateControlVT(float x, float y, const IBitmap& bitmap, int actionId)
  : IControl(BoundsAt(x, y, bitmap)), IBitmapBase(bitmap), mActionId(actionId)
{
  SetTooltip("Click to check for updates");
}

void IBUpdateControlVT::OnMouseDown(float, float, const IMouseMod&)
{
  // An action id of -1 makes a click do nothing.
  if (mActionId != -1)
    ReportAction(*this, mActionId);
}

void IBUpdateControlVT::OnMouseOver(float, float, const IMouseMod&)
{
  mHover = true;
  SetDirty(false);
}

void IBUpdateControlVT::OnMouseOut()
{
  mHover = false;
  SetDirty(false);
}

// Frame 2 is drawn while hovered and frame 1 otherwise.
void IBUpdateControlVT::Draw(IGraphics& g) { g.DrawBitmap(mBitmap, FrameRect(mRECT), mHover ? 2 : 1, &mBlend); }

// The bitmap's width is passed to the base class as the resizer's size.
IBCornerResizerControlVT::IBCornerResizerControlVT(const IRECT& graphicsBounds, const IBitmap& bitmap, int sizeAction,
                                                   int resetSizeAction, int scaleAction, int resetScaleAction,
                                                   int resizeMode, float drawOffsetX, float drawOffsetY)
  : ICornerResizerControl(graphicsBounds, bitmap.W()), IBitmapBase(bitmap), mSizeAction(sizeAction),
    mResetSizeAction(resetSizeAction), mScaleAction(scaleAction), mResetScaleAction(resetScaleAction),
    mResizeMode(resizeMode), mDrawOffsetX(drawOffsetX), mDrawOffsetY(drawOffsetY)
{
}

void IBCornerResizerControlVT::ChooseResizerMode(const IMouseMod& mod)
{
  if (!GetUI())
    return;
  // In mode 0, Ctrl picks Scale and no modifier picks Size. Modes 1 and 2 override the modifier.
  // Negative modes keep the modifier's choice, so the UI mode is still set even though nothing is
  // reported.
  EUIResizerMode m = mod.C ? EUIResizerMode::Scale : EUIResizerMode::Size;
  if (mResizeMode == 1) m = EUIResizerMode::Size;
  else if (mResizeMode == 2) m = EUIResizerMode::Scale;
  GetUI()->SetResizerMode(m);
}

void IBCornerResizerControlVT::OnMouseDown(float, float, const IMouseMod& mod)
{
  ChooseResizerMode(mod);
  // Marking a resize in progress also keeps Draw on the active frame until the resize ends.
  if (GetUI())
    GetUI()->SetResizingInProcess(true);
}

void IBCornerResizerControlVT::OnMouseDblClick(float, float, const IMouseMod& mod)
{
  ChooseResizerMode(mod);
  // A double click reports the reset action for the mode just chosen: mResetSizeAction for Size,
  // mResetScaleAction for Scale.
  if (mResizeMode >= 0 && GetUI())
    ReportAction(*this, GetUI()->GetResizerMode() == EUIResizerMode::Size ? mResetSizeAction : mResetScaleAction);
}

void IBCornerResizerControlVT::OnRescale()
{
  // Reports the size or scale action according to the UI's current resizer mode. Negative modes
  // report nothing.
  if (mResizeMode >= 0 && GetUI())
    ReportAction(*this, GetUI()->GetResizerMode() == EUIResizerMode::Size ? mSizeAction : mScaleAction);
}

void IBCornerResizerControlVT::OnResize()
{
  if (!GetUI())
    return;
  // The control is a square with sides equal to the bitmap width, anchored bottom-right. For
  // example, a 400x300 UI with a 16-pixel bitmap gives (384,284)-(400,300). Both the target rect
  // and the draw rect move, so the hit area follows the corner.
  const float w = float(GetUI()->Width()), h = float(GetUI()->Height()), s = mBitmap.W();
  const IRECT r(w - s, h - s, w, h);
  mTargetRECT = r;
  mRECT = r;
}

void IBCornerResizerControlVT::Draw(IGraphics& g)
{
  // The highlighted frame stays while any resize is in progress, even after the pointer leaves.
  // The offset shifts only the drawing, not the hit area.
  const bool active = mMouseIsOver || (GetUI() && GetUI()->GetResizingInProcess());
  g.DrawBitmap(mBitmap, mRECT.GetTranslated(mDrawOffsetX, mDrawOffsetY), active ? 2 : 1, &mBlend);
}
