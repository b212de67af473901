#pragma once
// Colour swatch for a colour parameter (0xRRGGBB): click opens the colour chooser, Shift-click inverts,
// Alt-click types a "#rrggbb" code. The caption is drawn in the inverted colour, or in black or white
// where the inverted colour would not stand out from the swatch.
#include "controls/IVControlLook.h"
#include "kit/WDL_String.h"
#include "kit/graphics/IControl.h"

class IVColorPickerVT : public IControl
{
public:
  IVColorPickerVT(const IRECT& bounds, int colorParamIdx, const IVControlLook& look, const char* label);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float, float, const IMouseMod&) override {}
  void OnMouseDrag(float, float, float, float, const IMouseMod&) override {}
  void OnMouseDblClick(float, float, const IMouseMod&) override {}
  void OnMouseWheel(float, float, const IMouseMod&, float) override {}
  void OnTextEntryCompletion(const char* str, int valIdx) override;
  void Draw(IGraphics& g) override;
  static IColor CaptionColor(const IColor& swatch);

  IVControlLook mLook;
  IPattern mBodyPattern;
  WDL_String mLabel;
  int mColorParamIdx;

private:
  int CurrentColor() const;
  // Sets the colour parameter and reports it like any change from the editor: host and OnParamChange.
  void SendColor(int rgb);
  void ReportColorParam();
};
