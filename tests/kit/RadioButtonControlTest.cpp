/*
 * Tests IVRadioButtonControl on a five-option enum parameter. A click anywhere in an option's cell
 * sets the parameter, the selected index and a UI-sourced change report, in either direction and
 * with a label cell. Drawing fills only the selected button in the foreground colour.
 */
#include <gtest/gtest.h>

#include "graphics_support/GraphicsTestSupport.h"
#include "kit/graphics/IVRadioButtonControl.h"

namespace
{
const std::vector<std::string> kOptions = {"A", "B", "C", "D", "E"};

IVStyle Style(bool showLabel)
{
  IVStyle s;
  s.mShowLabel = showLabel;
  s.mColors[kBG] = IColor(255, 1, 1, 1);
  s.mColors[kFG] = IColor(255, 2, 2, 2);
  // Background and foreground get distinct colours so the fills can be told apart by colour alone.
  s.mColors[kSH] = COLOR_TRANSPARENT;
  return s;
}
} // namespace

TEST(RadioButtonControl, ClickOnAnOptionCellSelectsItThroughTheParameter)
{
  struct Case { EDirection dir; bool showLabel; };
  for (const Case c : {Case{EDirection::Horizontal, false}, Case{EDirection::Vertical, false},
                       Case{EDirection::Horizontal, true}})
  {
    TestDelegate d(1);
    d.GetParam(0)->InitEnum("Option", 0, {"A", "B", "C", "D", "E"});
    RecordingUI ui(&d);
    auto* r = ui.Attach<IVRadioButtonControl>(IRECT(0, 0, 300, 300), 0, kOptions, "Pick", Style(c.showLabel),
                                              EVShape::Ellipse, c.dir, 10.f);
    // Each click differs from the one before it, so each one changes the value; the last leaves 1,
    // which the label check relies on.
    for (int i : {3, 0, 4, 1})
    {
      const IRECT cell = r->GetOptionRect(i);
      // The press lands in the cell's far corner, away from the button, so the whole cell takes
      // the click.
      ui.g.OnMouseDown(cell.R - 1, cell.B - 1, IMouseMod()); // anywhere in the cell, text included
      ui.g.OnMouseUp(cell.R - 1, cell.B - 1, IMouseMod());
      EXPECT_EQ(d.GetParam(0)->Int(), i);
      EXPECT_EQ(r->GetSelectedIdx(), i);
      EXPECT_EQ(d.changes.back(), std::make_pair(0, kUI));
    }
    const size_t reports = d.changes.size();
    if (c.showLabel) // the label's cell comes first and selects nothing
    {
      // With the label shown, 300 pixels split into six cells of 50, and the label's cell comes
      // first, so option 0 starts at 50.
      EXPECT_EQ(r->GetOptionRect(0).L, 50.f);
      ui.g.OnMouseDown(10, 10, IMouseMod());
      EXPECT_EQ(d.changes.size(), reports);
      EXPECT_EQ(d.GetParam(0)->Int(), 1);
    }
  }
}

TEST(RadioButtonControl, DrawsTheSelectedButtonInTheForegroundAndTheOptionTexts)
{
  TestDelegate d(1);
  d.GetParam(0)->InitEnum("Option", 2, {"A", "B", "C", "D", "E"});
  RecordingUI ui(&d);
  auto* r = ui.Attach<IVRadioButtonControl>(IRECT(0, 0, 500, 20), 0, kOptions, "Pick", Style(false),
                                            EVShape::Ellipse, EDirection::Horizontal, 10.f);
  const auto& calls = ui.DrawOnly(*r);
  std::vector<IColor> bodies;
  std::vector<std::string> texts;
  for (const IDrawCall& c : calls)
  {
    if (c.op == "FillRoundRect")
    {
      bodies.push_back(c.color);
      // The width is the 10.f size passed in, and the radius is half of it, so the ellipse is a
      // fully rounded rectangle.
      EXPECT_EQ(c.rect.W(), 10.f);
      EXPECT_EQ(c.radius, 5.f);
    }
    if (c.op == "DrawText")
      texts.push_back(c.text);
  }
  const IColor bg(255, 1, 1, 1), fg(255, 2, 2, 2);
  // The parameter starts at 2, so only the third fill is in the foreground colour.
  EXPECT_EQ(bodies, (std::vector<IColor>{bg, bg, fg, bg, bg}));
  EXPECT_EQ(texts, kOptions); // no label with the label hidden
}
