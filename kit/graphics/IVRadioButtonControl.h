#pragma once
// Stock radio buttons on one parameter: one button per option in a row or a column; a click on an
// option's cell selects it. Option i of n stands for the normalised value i / (n - 1).
#include <string>
#include <vector>

#include "kit/graphics/IControl.h"
#include "kit/graphics/IVStyle.h"

class IVRadioButtonControl : public IControl
{
public:
  IVRadioButtonControl(const IRECT& bounds, int paramIdx, std::vector<std::string> options, const char* label,
                       const IVStyle& style, EVShape shape = EVShape::Ellipse,
                       EDirection direction = EDirection::Vertical, float buttonSize = 10.f);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(IGraphics& g) override;

  int NOptions() const { return int(mOptions.size()); }
  const std::string& GetOption(int i) const { return mOptions.at(size_t(i)); }
  const std::string& GetLabel() const { return mLabel; }
  const IVStyle& GetStyle() const { return mStyle; }
  EVShape GetShape() const { return mShape; }
  EDirection GetDirection() const { return mDirection; }
  float GetButtonSize() const { return mButtonSize; }
  // The option the current value selects.
  int GetSelectedIdx() const;
  // The cell of option i (button and text); the label, when shown, takes one cell before the options.
  IRECT GetOptionRect(int i) const;
  // The option whose cell holds the point, or -1.
  int GetOptionIdxForPos(float x, float y) const;

private:
  IRECT CellRect(int cell) const;
  IRECT ButtonRect(const IRECT& cell) const;
  void DrawShape(IGraphics& g, const IColor& c, const IRECT& r, bool fill) const;

  std::vector<std::string> mOptions;
  std::string mLabel;
  IVStyle mStyle;
  EVShape mShape;
  EDirection mDirection;
  float mButtonSize;
  int mHoverIdx = -1;
  int mPressedIdx = -1;
};
