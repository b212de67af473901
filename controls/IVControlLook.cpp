/*
 * Draws the body shared by the vector controls and adapts text styles for disabled controls. A
 * body is filled first and framed after, so the frame stays visible on top of the fill; the look
 * overload only unpacks a look's frame settings into the full call.
 */
#include "controls/IVControlLook.h"

#include "kit/graphics/IGraphics.h"

void DrawLookBody(IGraphics& g, const IRECT& r, const IPattern& body, float roundness, bool drawFrame,
                  const IColor& frameColor, float frameThickness, const IBlend* blend)
{
  // Without path support the fill falls back to a plain rectangle in the pattern's first stop
  // colour, so gradients and rounding are lost there.
  if (g.HasPathSupport())
  {
    g.PathClear();
    if (roundness > 0)
      g.PathRoundRect(r, roundness);
    else
      g.PathRect(r);
    g.PathFill(body, IFillOptions(), nullptr);
  }
  else
    g.FillRect(body.GetStopColor(0), r, nullptr);

  // The frame uses the blend but the fill never does.
  if (drawFrame)
  {
    if (roundness > 0)
      g.DrawRoundRect(frameColor, r, roundness, blend, frameThickness);
    else
      g.DrawRect(frameColor, r, blend, frameThickness);
  }
}

void DrawLookBody(IGraphics& g, const IRECT& r, const IPattern& body, const IVControlLook& look, const IBlend* blend)
{
  DrawLookBody(g, r, body, look.mRoundness, look.mDrawFrame, look.mFrameColor, look.mFrameThickness, blend);
}

IText DisabledAware(const IText& t, bool disabled)
{
  IText copy = t;
  // Only alpha changes: 255 becomes 127 by integer halving.
  if (disabled)
    copy.mFGColor.A = t.mFGColor.A / 2;
  return copy;
}
