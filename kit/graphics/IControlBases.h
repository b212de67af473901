#pragma once
// The kit's stock control bases: switch, knob, bitmap mix-in, bitmap switch, text label, plain panel,
// corner resizer.
#include <string>

#include "kit/graphics/IBitmap.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/IGraphics.h"

// A control stepping through numStates values on each click; a double click counts as a single click.
class ISwitchControlBase : public IControl
{
public:
  ISwitchControlBase(const IRECT& bounds, int paramIdx = kNoParameter, int numStates = 2);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;

protected:
  int mNumStates;
  bool mMouseDown = false;
};

// Drag-to-change base: vertical or horizontal drag over the control's bounds, scaled by gearing.
class IKnobControlBase : public IControl
{
public:
  IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                   double gearing = 4.0);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  virtual IRECT GetKnobDragBounds() { return mRECT; }

protected:
  // Moves mMouseDragValue by a drag across the drag bounds (Ctrl: ten times finer), clamped to 0..1.
  void AccumulateDrag(float dX, float dY, const IMouseMod& mod);

  EDirection mDirection;
  double mGearing;
  bool mMouseDown = false;
  double mMouseDragValue = 0.0;
  bool mHideCursorOnDrag = true;
};

// Mix-in holding a frame bitmap; draws the frame chosen by the control's value centred in its bounds.
class IBitmapBase
{
public:
  explicit IBitmapBase(const IBitmap& bitmap) : mBitmap(bitmap) {}
  virtual ~IBitmapBase() = default;
  // 1-based frame for a normalised value: 1 + round(value * (N - 1)), limited to 1..N; 1 for one frame.
  static int FrameForValue(double value, int nFrames);
  IRECT FrameRect(const IRECT& bounds) const { return bounds.GetCentredInside(mBitmap.FW(), mBitmap.FH()); }
  void DrawBitmap(IGraphics& g, const IControl& c) const;
  const IBitmap& GetBitmap() const { return mBitmap; }

protected:
  IBitmap mBitmap;
};

// Bitmap switch: each click advances one frame and wraps to the first.
class IBSwitchControl : public ISwitchControlBase, public IBitmapBase
{
public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void Draw(IGraphics& g) override { DrawBitmap(g, *this); }
};

// Static text over a background colour; ignores the mouse.
class ITextControl : public IControl
{
public:
  ITextControl(const IRECT& bounds, const char* str, const IText& text = DEFAULT_TEXT,
               const IColor& bgColor = COLOR_TRANSPARENT, bool setBoundsBasedOnStr = false);
  void Draw(IGraphics& g) override;
  virtual void SetStr(const char* str);
  const std::string& GetStr() const { return mStr; }
  void SetBGColor(const IColor& c) { mBGColor = c; SetDirty(false); }

protected:
  std::string mStr;
  IColor mBGColor;
};

// A rectangle filled with one colour; ignores the mouse.
class IPanelControl : public IControl
{
public:
  IPanelControl(const IRECT& bounds, const IColor& color);
  void Draw(IGraphics& g) override;
  const IColor& GetColor() const { return mColor; }

protected:
  IColor mColor;
};

// Square in the window's bottom-right corner; dragging it resizes or rescales the window.
class ICornerResizerControl : public IControl
{
public:
  ICornerResizerControl(const IRECT& graphicsBounds, float size);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnRescale() override;
  void OnResize() override;
  void Draw(IGraphics& g) override;

protected:
  float mSize;
  ECursor mPrevCursor = ECursor::Arrow;
};
