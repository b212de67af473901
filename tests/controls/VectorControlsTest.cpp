/*
 * Checks the vector-drawn controls through a RecordingUI that logs each draw call (its op name,
 * colour, thickness, radius, text and blend) and a TestDelegate that keeps the value reports in
 * changes and the parameter writes from the UI in fromUI. Each test attaches one control, drives
 * it with mouse events, SetValue, SetDisabled or mVisible, then compares the list DrawOnly returns
 * or the delegate's records. Ops reduces a call list to its op names so a whole drawing order can
 * be checked in one expectation.
 */
#include <gtest/gtest.h>

#include "controls/IVButtonControlVT.h"
#include "controls/IVClickControlsVT.h"
#include "controls/IVPanelControlsVT.h"
#include "controls/IVToggleControlVT.h"
#include "graphics_support/GraphicsTestSupport.h"

namespace
{
// A 50 by 20 rectangle at (10, 10): the clicks at (20, 20) land inside it, the release at (500,
// 400) lies outside.
const IRECT kButton(10, 10, 60, 30);

// A look whose value text is pure green (0, 255, 0), so a label drawn in the look's own colour can
// be told from one dimmed for the disabled state.
IVControlLook RoundLook()
{
  IVControlLook look;
  look.mRoundness = 3.f;
  look.mBackgroundColor = IColor(255, 10, 20, 30);
  look.mValueText.mFGColor = IColor(255, 0, 255, 0);
  return look;
}

std::vector<std::string> Ops(const std::vector<IDrawCall>& calls)
{
  std::vector<std::string> out;
  for (const auto& c : calls) out.push_back(c.op);
  return out;
}
} // namespace

TEST(VectorControls, LookBodyWithAndWithoutPathSupport)
{
  // Path support decides how the body is built: with paths it is cleared, shaped and filled as a
  // path, without them it is a single FillRect; roundness 3 turns Rect into RoundRect, and frame
  // false drops the last, framing call.
  struct Case { bool paths; float roundness; bool frame; std::vector<std::string> ops; };
  const std::vector<Case> cases = {
    {true, 0.f, true, {"PathClear", "PathRect", "PathFill", "DrawRect"}},
    {true, 3.f, true, {"PathClear", "PathRoundRect", "PathFill", "DrawRoundRect"}},
    {false, 0.f, true, {"FillRect", "DrawRect"}},
    {false, 3.f, false, {"FillRect"}},
  };
  for (const Case& c : cases)
  {
    RecordingUI ui(nullptr, 832, 446, c.paths);
    auto* p = ui.Attach<IVPanelControlVT>(kButton, IColor(255, 1, 2, 3), c.frame, c.roundness, COLOR_WHITE, 2.f);
    const auto calls = ui.DrawOnly(*p);
    EXPECT_EQ(Ops(calls), c.ops);
    // The fill follows PathClear and the shape with paths, at index 2, and comes first without
    // them, at index 0; either way it carries the panel colour.
    EXPECT_EQ(calls[c.paths ? 2 : 0].color, IColor(255, 1, 2, 3));
    if (c.frame)
    {
      // The frame is drawn last and keeps the thickness of 2 given to the constructor.
      EXPECT_EQ(calls.back().thickness, 2.f);
    }
  }
}

TEST(VectorControls, ActionButtonReportsOnPressAndResetsOnRelease)
{
  TestDelegate d;
  RecordingUI ui(&d);
  // Tag 190 has no parameter behind it: the press is reported to the delegate from the UI, and the
  // button shows 1 while it is held.
  auto* b = ui.Attach<IVButtonControlVT>(kButton, 190, ParameterControlLook, false, true, true, "About", nullptr);
  ui.g.OnMouseDown(20, 20, IMouseMod());
  EXPECT_EQ(d.changes, (std::vector<std::pair<int, EParamSource>>{{190, kUI}}));
  EXPECT_EQ(b->GetValue(), 1.0);
  // A release outside the bounds still puts the shown value back to 0.
  ui.g.OnMouseUp(500, 400, IMouseMod()); // released outside
  EXPECT_EQ(b->GetValue(), 0.0);
  ui.g.OnMouseDblClick(20, 20, IMouseMod()); // a double click reports again
  EXPECT_EQ(d.changes.size(), 2u);
  // The reports went through changes only, so no parameter value was written.
  EXPECT_TRUE(d.fromUI.empty()); // no parameter is touched
}

TEST(VectorControls, ActionButtonWithoutActionOnlyShowsPress)
{
  TestDelegate d;
  RecordingUI ui(&d);
  // With tag -1 a press still shows as 1, but nothing is reported.
  auto* b = ui.Attach<IVButtonControlVT>(kButton, -1, ParameterControlLook, false, true, true, "x", "y");
  ui.g.OnMouseDown(20, 20, IMouseMod());
  EXPECT_TRUE(d.changes.empty());
  EXPECT_EQ(b->GetValue(), 1.0);
}

TEST(VectorControls, ParameterSwitchTogglesAndShowsDisplayText)
{
  TestDelegate d;
  // The parameter's display texts "Off" and "On" are what the switch draws, in place of its own
  // "OFF" and "ON" labels.
  d.GetParam(5)->InitBool("Play", false, "", 0, "", "Off", "On");
  RecordingUI ui(&d);
  auto* b = ui.Attach<IVButtonControlVT>(kButton, 5, ParameterControlLook, true, true, false, "OFF", "ON");
  ui.g.OnMouseDown(20, 20, IMouseMod());
  ui.g.OnMouseUp(20, 20, IMouseMod());
  EXPECT_EQ(d.GetParam(5)->Bool(), true);
  // Press and release leave the switch at 1; the last draw call is its text.
  EXPECT_EQ(ui.DrawOnly(*b).back().text, "On");
  ui.g.OnMouseDown(20, 20, IMouseMod());
  // The second press toggles back at once, before any release, and writes 0 for parameter 5 from
  // the UI.
  EXPECT_EQ(ui.DrawOnly(*b).back().text, "Off");
  EXPECT_EQ(d.fromUI.back(), std::make_pair(5, 0.0));
}

TEST(VectorControls, DisabledOwnLabelsHalveOnlyTheOffLabel)
{
  RecordingUI ui;
  auto* b = ui.Attach<IVButtonControlVT>(kButton, 190, RoundLook(), false, true, true, "Off", "On");
  b->SetDisabled(true);
  auto calls = ui.DrawOnly(*b);
  EXPECT_EQ(calls.back().text, "Off");
  // The OFF label is dimmed to alpha 127, about half of 255, as a plain colour rather than a
  // blend.
  EXPECT_EQ(calls.back().color.A, 127);
  EXPECT_FALSE(calls.back().hasBlend);
  EXPECT_FLOAT_EQ(calls[3].blendWeight, 0.25f); // the frame carries the disabled blend
  b->SetValue(1.0);
  calls = ui.DrawOnly(*b);
  EXPECT_EQ(calls.back().text, "On");
  // The ON label keeps the look's full green even while the button is disabled.
  EXPECT_EQ(calls.back().color, IColor(255, 0, 255, 0));
  b->mVisible = false;
  // An invisible control issues no draw calls at all.
  EXPECT_TRUE(ui.DrawOnly(*b).empty());
}

TEST(VectorControls, ClickButtonAndHiddenClickArea)
{
  TestDelegate d;
  RecordingUI ui(&d);
  auto* b = ui.Attach<IVClickButtonControlVT>(kButton, 206, RoundLook(), "Export");
  // Two hidden click areas: the one tagged 212 reports its click, the one tagged -1 does not.
  ui.Attach<IVClickControlHiddenVT>(IRECT(100, 100, 120, 120), 212);
  ui.Attach<IVClickControlHiddenVT>(IRECT(200, 100, 220, 120), -1);
  ui.g.OnMouseDown(20, 20, IMouseMod());
  ui.g.OnMouseUp(20, 20, IMouseMod());
  ui.g.OnMouseDown(110, 110, IMouseMod());
  ui.g.OnMouseDown(210, 110, IMouseMod());
  // Reports come in click order; the click at (210, 110) on the untagged area adds none.
  EXPECT_EQ(d.changes, (std::vector<std::pair<int, EParamSource>>{{206, kUI}, {212, kUI}}));
  EXPECT_EQ(ui.DrawOnly(*b).back().text, "Export");
  // Control 1 is the first hidden area, attached right after the button at index 0, and it draws
  // nothing.
  EXPECT_TRUE(ui.DrawOnly(*ui.g.GetControl(1)).empty());
}

TEST(VectorControls, ToggleShowsXOnlyAboveZero)
{
  TestDelegate d;
  d.GetParam(3)->InitBool("Toggle", false);
  RecordingUI ui(&d);
  auto* t = ui.Attach<IVToggleControlVT>(kButton, 3, ParameterControlLook);
  // No text is recorded before the toggle is drawn, and at value 0 its last call is the frame
  // rectangle; the "X" appears only once the press lifts the value above zero.
  EXPECT_TRUE(ui.recorder->Texts().empty());
  EXPECT_EQ(ui.DrawOnly(*t).back().op, "DrawRect");
  ui.g.OnMouseDown(20, 20, IMouseMod());
  EXPECT_EQ(ui.DrawOnly(*t).back().text, "X");
  EXPECT_TRUE(d.GetParam(3)->Bool());
}

TEST(VectorControls, PanelSwitchFollowsValue)
{
  // Without path support, value 0 draws a transparent round rectangle; any value above zero, here
  // 0.01, gives the colour (192, 255, 128, 255) with radius 4.
  RecordingUI ui(nullptr, 832, 446, false);
  auto* p = ui.Attach<IVPanelControlSwitchVT>(kButton);
  auto calls = ui.DrawOnly(*p);
  EXPECT_EQ(calls.back().op, "DrawRoundRect");
  EXPECT_EQ(calls.back().color, IColor(0, 0, 0, 0));
  p->SetValue(0.01);
  calls = ui.DrawOnly(*p);
  EXPECT_EQ(calls.back().color, IColor(192, 255, 128, 255));
  EXPECT_FLOAT_EQ(calls.back().radius, 4.f);
}

TEST(VectorControls, PanelSetColorReplacesFill)
{
  RecordingUI ui;
  // No frame and roundness 0: the fill lands at index 2, as in the path case of the first test, so
  // that call shows the colour SetColor gave.
  auto* p = ui.Attach<IVPanelControlVT>(kButton, COLOR_BLACK, false, 0.f, COLOR_WHITE, 1.f);
  p->SetColor(IColor(255, 9, 8, 7));
  EXPECT_EQ(ui.DrawOnly(*p)[2].color, IColor(255, 9, 8, 7));
  ui.g.OnMouseDown(20, 20, IMouseMod()); // panels swallow clicks
}
