/*
 * Plain panels whose look comes from their own fields rather than an IVControlLook, drawn with the
 * shared body routine.
 */
#include "controls/IVPanelControlsVT.h"

IVPanelControlVT::IVPanelControlVT(const IRECT& bounds, const IColor& fill, bool drawFrame, float roundness,
                                   const IColor& frameColor, float frameThickness)
  : IControl(bounds), mFillPattern(fill), mDrawFrame(drawFrame), mRoundness(roundness),
    mFrameThickness(frameThickness), mFrameColor(frameColor)
{
}

void IVPanelControlVT::SetColor(const IColor& color)
{
  // Passing false to SetDirty redraws the panel without reporting an action.
  mFillPattern = IPattern(color);
  SetDirty(false);
}

void IVPanelControlVT::Draw(IGraphics& g)
{
  DrawLookBody(g, mRECT, mFillPattern, mRoundness, mDrawFrame, mFrameColor, mFrameThickness, &mBlend);
}

// Ignores the mouse entirely, so clicks reach whatever lies beneath it.
IVPanelControlSwitchVT::IVPanelControlSwitchVT(const IRECT& bounds) : IControl(bounds) { mIgnoreMouse = true; }

void IVPanelControlSwitchVT::Draw(IGraphics& g)
{
  // Any value above zero counts as on; the frame thickness is always 1.
  const bool on = GetValue() > 0;
  DrawLookBody(g, mRECT, on ? mOnPattern : mOffPattern, mRoundness, mDrawFrame, on ? mOnFrameColor : mOffFrameColor,
               1.f, nullptr);
}
