#pragma once
// Drag-and-type value field: vertical or horizontal drag, wheel, Alt-click for the default and a
// double click for the kit's value entry. The range variant keeps its value between two neighbours.
#include "controls/IVControlLook.h"
#include "kit/graphics/IControlBases.h"

class IVParameterControlVT : public IKnobControlBase
{
public:
  IVParameterControlVT(const IRECT& bounds, int paramIdx, const IText& text, EDirection direction, double gearing,
                       bool disablePrompt, bool showUnit);
  IVParameterControlVT(const IRECT& bounds, int paramIdx, const IVControlLook& look, EDirection direction,
                       double gearing, bool disablePrompt, bool showUnit);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  void Draw(IGraphics& g) override;
  void SetValueFromUserInput(double normalizedValue, int valIdx = 0) override;

  // Real value truncated toward zero to a whole multiple of step; a value within rounding error of a
  // multiple counts as that multiple.
  static double TruncateToStep(double x, double step);
  // Real value rounded to the nearest multiple of step.
  static double RoundToStep(double x, double step);

  bool mDrawBody = false;
  IVControlLook mLook = ParameterControlLook;
  IPattern mBodyPattern{COLOR_BLACK};
  bool mShowUnit = false;
  int mSavedMouseOverIdx = -1;
};

class IVParameterControlRangeVT : public IVParameterControlVT
{
public:
  using IVParameterControlVT::IVParameterControlVT;
  void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx) override;

  int mRangeParamIdx = kNoParameter;
  int mLowerNeighbourIdx = -1;
  int mUpperNeighbourIdx = -1;
  double mGap = 0.0;
};

// A parameter's control without bounds: never hit, never drawn; it only receives the parameter's value.
class IVParameterControlHiddenVT : public IControl
{
public:
  explicit IVParameterControlHiddenVT(int paramIdx) : IControl(IRECT(0, 0, 0, 0), paramIdx) {}
  void Draw(IGraphics&) override {}
};
