#pragma once
// Bitmap controls: static picture or lamp, momentary push button, latching switch, update icon and the
// window's corner resizer. Frames are centred in the bounds; two-frame art is normal/highlighted.
#include "kit/graphics/IControlBases.h"

class IBBitmapControlVT : public IControl, public IBitmapBase
{
public:
  IBBitmapControlVT(float x, float y, const IBitmap& bitmap);
  void OnMouseDown(float, float, const IMouseMod&) override {}
  void OnMouseUp(float, float, const IMouseMod&) override {}
  void OnMouseDrag(float, float, float, float, const IMouseMod&) override {}
  void OnMouseDblClick(float, float, const IMouseMod&) override {}
  void OnMouseWheel(float, float, const IMouseMod&, float) override {}
  void Draw(IGraphics& g) override { DrawBitmap(g, *this); }
};

// Momentary: the parameter is 1 while pressed and returns to 0 on release, wherever the mouse is.
class IBPushControlVT : public IBSwitchControl
{
public:
  IBPushControlVT(float x, float y, int paramIdx, const IBitmap& bitmap) : IBSwitchControl(x, y, bitmap, paramIdx) {}
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float, float, float, float, const IMouseMod&) override {}
  void OnMouseDblClick(float, float, const IMouseMod&) override {}
  void OnMouseWheel(float, float, const IMouseMod&, float) override {}
};

class IBSwitchControlVT : public IBSwitchControl
{
public:
  IBSwitchControlVT(float x, float y, int paramIdx, const IBitmap& bitmap, bool visible, bool hoverHighlight)
    : IBSwitchControl(x, y, bitmap, paramIdx), mVisible(visible), mHoverHighlight(hoverHighlight)
  {
  }
  void OnMouseDown(float x, float y, const IMouseMod& mod) override { IBSwitchControl::OnMouseDown(x, y, mod); }
  void OnMouseUp(float x, float y, const IMouseMod& mod) override { ISwitchControlBase::OnMouseUp(x, y, mod); }
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(IGraphics& g) override;

  bool mVisible;
  bool mHoverHighlight;
  bool mHover = false;
  const IColor mHoverColor{16, 255, 255, 255};
};

// Update-available icon: reports its action on a click; the frame follows the hover, never the value.
class IBUpdateControlVT : public IControl, public IBitmapBase
{
public:
  IBUpdateControlVT(float x, float y, const IBitmap& bitmap, int actionId);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float, float, const IMouseMod&) override {}
  void OnMouseDrag(float, float, float, float, const IMouseMod&) override {}
  void OnMouseDblClick(float, float, const IMouseMod&) override {}
  void OnMouseWheel(float, float, const IMouseMod&, float) override {}
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(IGraphics& g) override;
  void SetValue(double, int = 0) override {}

  int mActionId;
  bool mHover = false;
};

class IBCornerResizerControlVT : public ICornerResizerControl, public IBitmapBase
{
public:
  IBCornerResizerControlVT(const IRECT& graphicsBounds, const IBitmap& bitmap, int sizeAction, int resetSizeAction,
                           int scaleAction, int resetScaleAction, int resizeMode, float drawOffsetX = 0.f,
                           float drawOffsetY = 0.f);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnRescale() override;
  void OnResize() override;
  void Draw(IGraphics& g) override;

  int mSizeAction;
  int mResetSizeAction;
  int mScaleAction;
  int mResetScaleAction;
  int mResizeMode; // 0: drag resizes, Ctrl-drag rescales; 1: always resize; 2: always rescale; <0 reports nothing
  float mDrawOffsetX;
  float mDrawOffsetY;

private:
  void ChooseResizerMode(const IMouseMod& mod);
};
