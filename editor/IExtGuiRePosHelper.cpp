/*
 * Records the layout positions of controls and reapplies them for a new editor size. Entries keep
 * their original coordinates, so repeated ApplyRePosEntries calls compute from those each time
 * rather than from the current layout. Entries are applied in the order they were added.
 */
#include "editor/IExtGuiRePosHelper.h"

#include "kit/graphics/IGraphics.h"

void IExtGuiRePosHelper::AddRePosRect(int controlIdx, const IRECT& rect, bool anchorL, bool anchorT, bool anchorR,
                                      bool anchorB)
{
  RePosEntry e;
  e.mControlIdx = controlIdx;
  // mIsRect selects which fields ApplyRePosEntries reads; rectangle entries use mRect and the four
  // edge anchors.
  e.mIsRect = 1;
  e.mRect = rect;
  e.mAnchorL = anchorL;
  e.mAnchorT = anchorT;
  e.mAnchorR = anchorR;
  e.mAnchorB = anchorB;
  mRePosEntries.push_back(e);
}

void IExtGuiRePosHelper::AddRePosPoint(int controlIdx, const IRECT& rect, bool anchorRight, bool anchorBottom)
{
  RePosEntry e;
  e.mControlIdx = controlIdx;
  e.mIsRect = 0;
  // Only the top-left corner is kept, so a point entry moves the control but never resizes it.
  e.mX = rect.L;
  e.mY = rect.T;
  e.mAnchorRight = anchorRight;
  e.mAnchorBottom = anchorBottom;
  mRePosEntries.push_back(e);
}

void IExtGuiRePosHelper::ApplyRePosEntries(IGraphics& g, float width, float height) const
{
  for (const RePosEntry& e : mRePosEntries)
  {
    // An index with no control is skipped, so entries may name controls that were never created.
    IControl* c = g.GetControl(e.mControlIdx);
    if (!c)
      continue;
    if (e.mIsRect)
    {
      const IRECT& r = e.mRect;
      // Each edge is anchored on its own, so anchoring both left and right can stretch the control
      // with the width.
      c->SetTargetAndDrawRECTs(IRECT(AnchorX(r.L, e.mAnchorL, width), AnchorY(r.T, e.mAnchorT, height),
                                     AnchorX(r.R, e.mAnchorR, width), AnchorY(r.B, e.mAnchorB, height)));
    }
    else
      c->SetPosition(AnchorX(e.mX, e.mAnchorRight, width), AnchorY(e.mY, e.mAnchorBottom, height));
  }
}
