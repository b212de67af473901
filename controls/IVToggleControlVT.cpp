/*
 * Two-state switch drawn as its look body, with an "X" in the label style whenever the value is
 * above zero.
 */
#include "controls/IVToggleControlVT.h"

IVToggleControlVT::IVToggleControlVT(const IRECT& bounds, int paramIdx, const IVControlLook& look)
  : ISwitchControlBase(bounds, paramIdx, 2), mLook(look), mBodyPattern(look.mBackgroundColor)
{
}

void IVToggleControlVT::Draw(IGraphics& g)
{
  DrawLookBody(g, mRECT, mBodyPattern, mLook, &mBlend);
  if (GetValue() > 0)
    g.DrawText(mLook.mLabelText, "X", mRECT);
}
