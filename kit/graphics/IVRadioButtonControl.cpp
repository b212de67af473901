/*
 * Draws one parameter as a row or column of option cells and turns clicks into values. CellRect
 * splits the widget area, shrunk by the style's mWidgetFrac and centred, into equal cells, and the
 * first cell holds the label when it is shown. GetOptionRect, GetOptionIdxForPos and Draw all use
 * that one split, so hit testing and drawing always agree. A press sets the value and marks the
 * option as pressed until release, and hovering tracks the option under the mouse. Draw reads the
 * selection back from the value through GetSelectedIdx.
 */
#include "kit/graphics/IVRadioButtonControl.h"

#include <algorithm>
#include <cmath>

#include "kit/graphics/IGraphics.h"

namespace
{
constexpr float kButtonPad = 2.f; // between the cell's edge, the button and the option text
}

IVRadioButtonControl::IVRadioButtonControl(const IRECT& bounds, int paramIdx, std::vector<std::string> options,
                                           const char* label, const IVStyle& style, EVShape shape,
                                           EDirection direction, float buttonSize)
  : IControl(bounds, paramIdx), mOptions(std::move(options)), mLabel(label ? label : ""), mStyle(style),
    mShape(shape), mDirection(direction), mButtonSize(std::max(0.f, buttonSize))
{
  // Option texts use the style's value text; Draw copies it and changes only the vertical
  // alignment.
  mText = style.mValueText;
  // Two quick clicks on one option select it twice, never open a prompt.
  mDblAsSingleClick = true;
}

int IVRadioButtonControl::GetSelectedIdx() const
{
  const int n = NOptions();
  // With no options nothing is selected (-1). With one option it is always selected, which also
  // avoids dividing by n - 1 below.
  if (n < 2)
    return n == 1 ? 0 : -1;
  // Rounds to the nearest option: with 4 options a value of 0.4 gives lround(1.2) = 1. The clamp
  // keeps values outside [0, 1] on the first or last option.
  return std::clamp(int(std::lround(GetValue() * (n - 1))), 0, n - 1);
}

IRECT IVRadioButtonControl::CellRect(int cell) const
{
  const bool labelCell = mStyle.mShowLabel && !mLabel.empty();
  const int nCells = NOptions() + (labelCell ? 1 : 0);
  // With no options and no shown label there is no cell, so this returns an empty rect.
  if (nCells <= 0)
    return IRECT();
  const float frac = std::clamp(mStyle.mWidgetFrac, 0.f, 1.f);
  // Example: a 200 x 100 widget at frac 0.5 lays its cells out in the centred 100 x 50 area.
  const IRECT area = mRECT.GetCentredInside(mRECT.W() * frac, mRECT.H() * frac);
  if (mDirection == EDirection::Horizontal)
  {
    const float w = area.W() / float(nCells);
    // Three cells across a 90-wide area are each 30 wide, so cell 1 spans L + 30 to L + 60.
    return IRECT(area.L + w * float(cell), area.T, area.L + w * float(cell + 1), area.B);
  }
  const float h = area.H() / float(nCells);
  return IRECT(area.L, area.T + h * float(cell), area.R, area.T + h * float(cell + 1));
}

IRECT IVRadioButtonControl::GetOptionRect(int i) const
{
  if (i < 0 || i >= NOptions())
    return IRECT();
  // Skips past the label cell, which Draw fills through CellRect(0).
  return CellRect(i + (mStyle.mShowLabel && !mLabel.empty() ? 1 : 0));
}

int IVRadioButtonControl::GetOptionIdxForPos(float x, float y) const
{
  for (int i = 0; i < NOptions(); ++i)
    if (GetOptionRect(i).Contains(x, y))
      return i;
  return -1;
}

IRECT IVRadioButtonControl::ButtonRect(const IRECT& cell) const
{
  // The button is square: the asked size, shrunk to fit the cell's height and the cell's width
  // minus the left pad.
  const float size = std::min({mButtonSize, cell.W() - kButtonPad, cell.H()});
  const float l = cell.L + kButtonPad;
  // The button sits kButtonPad in from the cell's left and is centred on the cell's middle height.
  const float t = cell.MH() - size / 2.f;
  return IRECT(l, t, l + std::max(0.f, size), t + std::max(0.f, size));
}

void IVRadioButtonControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  const int i = GetOptionIdxForPos(x, y);
  if (i < 0)
    return;
  mPressedIdx = i;
  // Option i of n becomes i / (n - 1): with 3 options, option 2 sets 1.0. A single option always
  // sets 0.
  SetValue(NOptions() > 1 ? double(i) / double(NOptions() - 1) : 0.0);
  SetDirty(true);
}

void IVRadioButtonControl::OnMouseUp(float, float, const IMouseMod&)
{
  // Only a press that landed on an option is released here. A release after a press outside the
  // options changes nothing.
  if (mPressedIdx >= 0)
  {
    mPressedIdx = -1;
    SetDirty(false);
  }
}

void IVRadioButtonControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  const int i = GetOptionIdxForPos(x, y);
  // Redraws only when the option under the mouse changes, not on every move.
  if (i != mHoverIdx)
  {
    mHoverIdx = i;
    SetDirty(false);
  }
  IControl::OnMouseOver(x, y, mod);
}

void IVRadioButtonControl::OnMouseOut()
{
  mHoverIdx = -1;
  IControl::OnMouseOut();
}

void IVRadioButtonControl::DrawShape(IGraphics& g, const IColor& c, const IRECT& r, bool fill) const
{
  // Ellipse uses half the shorter side as the corner radius, so a square button becomes a circle.
  // Rectangle uses the style's roundness, with square corners at 0.
  const float radius = mShape == EVShape::Ellipse ? std::min(r.W(), r.H()) / 2.f : mStyle.mRoundness;
  if (fill)
  {
    if (radius > 0.f)
      g.FillRoundRect(c, r, radius, &mBlend);
    else
      g.FillRect(c, r, &mBlend);
  }
  else if (radius > 0.f)
    g.DrawRoundRect(c, r, radius, &mBlend, mStyle.mFrameThickness);
  else
    g.DrawRect(c, r, &mBlend, mStyle.mFrameThickness);
}

void IVRadioButtonControl::Draw(IGraphics& g)
{
  const IVStyle& s = mStyle;
  if (s.mRoundness > 0.f)
    g.FillRoundRect(s.GetColor(kBG), mRECT, s.mRoundness, &mBlend);
  else
    g.FillRect(s.GetColor(kBG), mRECT, &mBlend);
  if (s.mDrawFrame)
  {
    if (s.mRoundness > 0.f)
      g.DrawRoundRect(s.GetColor(kFR), mRECT, s.mRoundness, &mBlend, s.mFrameThickness);
    else
      g.DrawRect(s.GetColor(kFR), mRECT, &mBlend, s.mFrameThickness);
  }
  // The label takes the first cell, ahead of the options.
  if (s.mShowLabel && !mLabel.empty())
    g.DrawText(s.mLabelText, mLabel, CellRect(0), &mBlend);

  // Each option's text sits level with its button, whatever the style's vertical alignment.
  IText optionText = mText;
  optionText.mVAlign = EVAlign::Middle;
  const int selected = GetSelectedIdx();
  for (int i = 0; i < NOptions(); ++i)
  {
    const IRECT cell = GetOptionRect(i);
    const IRECT button = ButtonRect(cell);
    // The shadow is drawn first, offset by mShadowOffset on both axes. It is skipped when its
    // colour is fully transparent.
    if (s.mDrawShadows && s.GetColor(kSH).A > 0)
      DrawShape(g, s.GetColor(kSH), button.GetTranslated(s.mShadowOffset, s.mShadowOffset), true);
    // An unselected button is an empty ring on the background.
    const IColor body = i == mPressedIdx ? s.GetColor(kPR) : i == selected ? s.GetColor(kFG) : s.GetColor(kBG);
    DrawShape(g, body, button, true);
    if (i == mHoverIdx)
      DrawShape(g, s.GetColor(kHL), button, true);
    if (s.mDrawFrame)
      DrawShape(g, s.GetColor(kFR), button, false);
    if (s.mShowValue)
      g.DrawText(optionText, mOptions[size_t(i)], IRECT(button.R + kButtonPad, cell.T, cell.R, cell.B), &mBlend);
  }
}
