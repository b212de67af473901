#pragma once
// The look record copied into every vector control, its one shared instance, and the rounded
// body-and-frame drawing they all use.
#include "kit/graphics/IGraphicsStructs.h"

class IGraphics;

struct IVControlLook
{
  bool mDrawFrame = true;
  float mRoundness = 0.f;
  float mFrameThickness = 1.f;
  IColor mBackgroundColor{255, 0, 0, 0};
  IColor mFrameColor{255, 200, 200, 200};
  IText mLabelText = DEFAULT_TEXT;
  IText mValueText = DEFAULT_TEXT;
};

// Square black body with a light grey frame and the module's default text.
inline const IVControlLook ParameterControlLook{};

void DrawLookBody(IGraphics& g, const IRECT& r, const IPattern& body, float roundness, bool drawFrame,
                  const IColor& frameColor, float frameThickness, const IBlend* blend);

// The look's own frame settings.
void DrawLookBody(IGraphics& g, const IRECT& r, const IPattern& body, const IVControlLook& look, const IBlend* blend);

// A copy of a style whose foreground alpha is halved while disabled.
IText DisabledAware(const IText& t, bool disabled);
