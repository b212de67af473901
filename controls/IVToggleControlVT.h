#pragma once
// Check box on a host parameter: its look body with an "X" while on.
#include "controls/IVControlLook.h"
#include "kit/graphics/IControlBases.h"

class IVToggleControlVT : public ISwitchControlBase
{
public:
  IVToggleControlVT(const IRECT& bounds, int paramIdx, const IVControlLook& look);
  void Draw(IGraphics& g) override;

  IVControlLook mLook;
  IPattern mBodyPattern;
};
