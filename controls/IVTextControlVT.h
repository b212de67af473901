#pragma once
// Static caption; ignores the mouse and redraws only when its text really changes. A text wider than
// the control is drawn smaller so that it stays inside.
#include "kit/graphics/IControlBases.h"

class IVTextControlVT : public ITextControl
{
public:
  IVTextControlVT(const IRECT& bounds, const char* text, const IText& style, const IColor& background)
    : ITextControl(bounds, text, style, background, false)
  {
  }
  void SetStr(const char* str) override;
  void Draw(IGraphics& g) override;
};
