/*
 * Caption control whose text changes only through SetStr. A repeated text causes no redraw.
 */
#include "controls/IVTextControlVT.h"

#include "kit/graphics/IGraphics.h"

void IVTextControlVT::SetStr(const char* str)
{
  const std::string s = str ? str : "";
  if (s == mStr)
    return;
  mStr = s;
  SetDirty(true);
}

void IVTextControlVT::Draw(IGraphics& g)
{
  g.FillRect(mBGColor, mRECT, &mBlend);
  // The text is hidden while this control is the active text entry, so the entry field is not
  // drawn over.
  if (!mStr.empty() && g.GetTextEntryControl() != this)
    g.DrawText(g.FitText(mText, mStr, mRECT.W()), mStr, mRECT, &mBlend);
}
