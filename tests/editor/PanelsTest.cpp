// The meter view and the graph view: which controls exist, in which order, bound to what, and the
// functions that hide one view group.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "controls/IBBitmapControlsVT.h"
#include "controls/IDynaMeterControl.h"
#include "controls/IGraphControl.h"
#include "controls/IMeterControl.h"
#include "controls/IMeterScaleControl.h"
#include "controls/IVButtonControlVT.h"
#include "controls/IVPanelControlsVT.h"
#include "controls/IVPopupMenuVT.h"
#include "controls/IVTextControlVT.h"

namespace
{
// Opens the editor in SetUp, so every test starts with a window that is laid out; mPlug is kept
// for quick access.
class Panels : public EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    // A failed assertion in SetUp stops the test before its body runs, so the body never runs
    // without a window.
    ASSERT_NE(OpenEditor(), nullptr);
    mPlug = &Plug();
  }

  template <class T>
  T* Get(int idx)
  {
    return ControlAs<T>(idx);
  }
  // Presses and releases at the control's centre through the window's mouse handlers, as a user
  // click would.
  void Click(int idx)
  {
    const IRECT r = Control(idx)->GetRECT();
    UI()->OnMouseDown(r.MW(), r.MH(), IMouseMod());
    UI()->OnMouseUp(r.MW(), r.MH(), IMouseMod());
  }
  // The hidden flag of every control, in list order.
  std::vector<bool> HiddenStates()
  {
    std::vector<bool> out;
    for (int i = 0; i < UI()->NControls(); ++i)
      out.push_back(Control(i)->IsHidden());
    return out;
  }

  Orvalen3* mPlug = nullptr;
};

// True when each element is the first plus its position, for example {70, 71, 72}; {70, 72} is
// false, and an empty or one-element list is true.
bool Consecutive(const std::vector<int>& v)
{
  for (size_t i = 1; i < v.size(); ++i)
    if (v[i] != v[0] + int(i))
      return false;
  return true;
}
} // namespace

TEST_F(Panels, MeterViewHasItsSixteenControlsInOrder)
{
  const auto& group = mPlug->mMeterGroup;
  ASSERT_EQ(group.size(), 16u);
  EXPECT_TRUE(Consecutive(group));
  // Compares only as many elements as the group holds, which is 16 after the size check.
  EXPECT_TRUE(std::equal(group.begin(), group.end(), mPlug->mMeterControls.begin()));

  EXPECT_NE(Get<IVPanelControlVT>(group[0]), nullptr);
  EXPECT_NE(Get<IMeterScaleControl>(group[1]), nullptr);
  EXPECT_NE(Get<IMeterControl>(group[2]), nullptr);
  EXPECT_NE(Get<IMeterControl>(group[3]), nullptr);
  EXPECT_NE(Get<IDynaMeterControl>(group[4]), nullptr);
  EXPECT_NE(Get<IMeterScaleControl>(group[5]), nullptr);
  for (int ch = 0; ch < 10; ++ch) // all ten, whatever the channel configuration
  {
    auto* meter = Get<IMeterControl>(group[6 + ch]);
    ASSERT_NE(meter, nullptr) << ch;
    // Channel meters are 20 wide on a 24 pixel pitch starting at 544, so channel 9 spans 760 to
    // 780.
    EXPECT_EQ(meter->GetRECT(), IRECT(544.f + 24 * ch, 64, 564.f + 24 * ch, 418)) << ch;
  }
  const struct
  {
    int pos;
    IRECT rect;
  } rects[] = {{0, {324, 54, 800, 424}}, {1, {338, 56, 500, 422}}, {2, {376, 64, 408, 418}},
               {3, {416, 64, 448, 418}}, {4, {456, 64, 488, 418}}, {5, {506, 56, 784, 422}}};
  for (const auto& r : rects)
    EXPECT_EQ(Control(group[r.pos])->GetRECT(), r.rect) << r.pos;

  auto* panel = Get<IVPanelControlVT>(group[0]);
  EXPECT_FALSE(panel->GetIgnoreMouse());
  EXPECT_EQ(panel->mFillPattern.mColor, IColor(255, 0, 0, 0));
  EXPECT_EQ(panel->mFrameColor, IColor(255, 63, 68, 73));
  EXPECT_EQ(panel->mRoundness, 8.f);
  EXPECT_EQ(panel->mFrameThickness, 2.f);
}

TEST_F(Panels, GraphViewControlsInOrderWithTheirBindings)
{
  enum Kind { Panel, Label, Menu, Action, Switch, Bitmap };
  const struct
  {
    Kind kind;
    int id;
    const char* text;
    const char* tooltip;
    bool overlay;
  } rows[] = {
    {Panel, -1, "", "", false},
    {Label, -1, "Dist", "", false},
    {Menu, kDistributionDisplayMode, "", "Show loudness distribution", false},
    {Menu, kGraphTimescale, "", "Time scale", false},
    {Label, -1, "Marker", "", false},
    {Action, kActionSetMarker, "Set", "Set marker", false},
    {Action, kActionClearMarkers, "Clear", "Clear marker", false},
    {Label, -1, "Memory", "", false},
    {Action, kActionStoreMemory, "Store", "Store IL/SL to memory", false},
    {Action, kActionClearMemory, "Clear", "Clear IL/SL memory", false},
    {Switch, kGraph_IL, "IL", "Show IL", false},
    {Switch, kGraph_SL, "SL", "Show SL", false},
    {Switch, kGraph_ML, "ML", "Show ML", false},
    {Switch, kGraph_LRA, "LRA", "Show LRA", false},
    {Switch, kGraph_PLR, "PLR", "Show PLR", false},
    {Switch, kGraph_PSR, "PSR", "Show PSR", false},
    {Switch, kGraph_AlertLM, "OvLM", "Show LM alerts", true},
    {Switch, kGraph_AlertPeak, "OvPK", "Show peak alerts", true},
    {Switch, kGraph_AlertRange, "AlLR", "Show dynamic alerts", true},
    {Switch, kGraph_LoudnessTarget, "TgSL", "Show loundess target", true},
    {Switch, kGraph_DialogPresence, "Dial", "Show dialog percentage (Dialog gate mode)", true},
    {Switch, kGraph_Store, "Mem", "Show IL/SL memory", true},
    {Bitmap, kGraphScroll, "", "Run/stop graph", false},
  };
  const auto& group = mPlug->mGraphGroup;
  // The group has one entry more than the table because the history graph comes last and has no
  // row.
  ASSERT_EQ(group.size(), std::size(rows) + 1);
  EXPECT_TRUE(Consecutive(group));
  // Graph view indices start right after the last meter view index.
  EXPECT_EQ(group[0], mPlug->mMeterGroup.back() + 1); // the graph view follows the meter view
  EXPECT_EQ(mPlug->mGraphPanelIdx, group[0]);

  // The history graph comes last and reports every gesture as one action.
  EXPECT_EQ(mPlug->mGraphControlIdx, group.back());
  auto* graph = Get<IGraphControl>(group.back());
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->mActionParamIdx, kActionGraph);
  EXPECT_EQ(graph->GetTag(), kNoTag);

  for (size_t i = 0; i < std::size(rows); ++i)
  {
    SCOPED_TRACE("graph view row " + std::to_string(i + 1));
    const auto& row = rows[i];
    IControl* c = Control(group[i]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetTooltip(), row.tooltip);
    EXPECT_EQ(c->GetTag(), kNoTag);
    switch (row.kind)
    {
      case Panel: EXPECT_NE(dynamic_cast<IVPanelControlVT*>(c), nullptr); break;
      case Label:
      {
        auto* t = dynamic_cast<IVTextControlVT*>(c);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetStr(), row.text);
        EXPECT_TRUE(t->GetIgnoreMouse());
        EXPECT_EQ(t->GetText().mFont, "Verdana Normal");
        EXPECT_EQ(t->GetText().mSize, 12.f);
        break;
      }
      case Menu:
      {
        auto* m = dynamic_cast<IVPopupMenuVT*>(c);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetParamIdx(), row.id);
        EXPECT_FALSE(m->mWheelSteps);
        EXPECT_TRUE(m->mVisible);
        break;
      }
      case Action:
      case Switch:
      {
        auto* b = dynamic_cast<IVButtonControlVT*>(c);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->mParamOrAction, row.id);
        // Switches are bound to their parameter; action buttons report kNoParameter and carry
        // their action id only in mParamOrAction.
        EXPECT_EQ(b->mIsParamSwitch, row.kind == Switch);
        EXPECT_EQ(b->GetParamIdx(), row.kind == Switch ? row.id : kNoParameter);
        EXPECT_TRUE(b->mOwnLabels);
        EXPECT_STREQ(b->mOffText.Get(), row.text);
        EXPECT_STREQ(b->mOnText.Get(), row.text);
        // Overlay switches use 13 point labels and the rest 15 point.
        EXPECT_EQ(b->mLook.mLabelText.mSize, row.overlay ? 13.f : 15.f);
        // Switches draw off dimmer than on (but readable); action buttons have no off state and stay light.
        EXPECT_EQ(b->mLook.mLabelText.mFGColor,
                  row.kind == Switch ? IColor(255, 122, 127, 133) : IColor(255, 208, 209, 211));
        EXPECT_EQ(b->mLook.mValueText.mFGColor, IColor(255, 208, 209, 211));
        break;
      }
      case Bitmap:
      {
        auto* s = dynamic_cast<IBSwitchControlVT*>(c);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetParamIdx(), row.id);
        EXPECT_EQ(s->GetRECT().L, 796.f);
        EXPECT_EQ(s->GetRECT().T, 400.f);
        EXPECT_TRUE(s->mVisible);
        EXPECT_FALSE(s->mHoverHighlight);
        break;
      }
    }
  }
}

TEST_F(Panels, GraphSwitchesToggleTheirParameters)
{
  // Display mode 1 shows the graph view, so its switches are visible and take clicks.
  SetParamAndIdle(kDisplayMode, 1); // the graph view is showing
  const auto& group = mPlug->mGraphGroup;
  ASSERT_GE(group.size(), 23u);
  ASSERT_FALSE(Control(group[10])->IsHidden());
  // Table rows 10 to 22 are the twelve switches and the run/stop bitmap; each click flips a
  // two-state parameter, so a second click restores it.
  for (size_t i = 10; i <= 22; ++i) // the twelve switches and run/stop
  {
    const int idx = group[i];
    const int param = Control(idx)->GetParamIdx();
    const double before = mPlug->GetParam(param)->Value();
    Click(idx);
    // 1.0 - before holds only for parameters whose value is 0 or 1.
    EXPECT_EQ(mPlug->GetParam(param)->Value(), 1.0 - before) << param;
    Click(idx);
    EXPECT_EQ(mPlug->GetParam(param)->Value(), before) << param;
  }
}

TEST_F(Panels, EachHideFunctionHidesExactlyItsGroup)
{
  Orvalen3& p = *mPlug;
  // Each hide function is paired with the group it should affect.
  const std::vector<std::pair<std::function<void(bool)>, const std::vector<int>*>> cases = {
    {[&](bool h) { p.HideMeterGroup(h); }, &p.mMeterGroup},
    {[&](bool h) { p.HideGraphGroup(h); }, &p.mGraphGroup},
    {[&](bool h) { p.HideSetupPageMain1(h); }, &p.mSetupPageGroups[0]},
    {[&](bool h) { p.HideSetupPageMain2(h); }, &p.mSetupPageGroups[1]},
    {[&](bool h) { p.HideSetupPageAlerts1(h); }, &p.mSetupPageGroups[2]},
    {[&](bool h) { p.HideSetupPageAlerts2(h); }, &p.mSetupPageGroups[3]},
    {[&](bool h) { p.HideSetupPageGui1(h); }, &p.mSetupPageGroups[4]},
    {[&](bool h) { p.HideSetupPageGui2(h); }, &p.mSetupPageGroups[5]},
    {[&](bool h) { p.HideSetupPageMisc(h); }, &p.mSetupPageGroups[6]},
  };
  // Shows every group first, so in the baseline any control still hidden lies outside all groups.
  for (const auto& c : cases)
    c.first(false);
  const std::vector<bool> shown = HiddenStates();

  for (size_t n = 0; n < cases.size(); ++n)
  {
    const auto& [hide, group] = cases[n];
    ASSERT_FALSE(group->empty()) << "case " << n;
    hide(true);
    const std::vector<bool> hidden = HiddenStates();
    for (int i = 0; i < UI()->NControls(); ++i)
    {
      const bool inGroup = std::find(group->begin(), group->end(), i) != group->end();
      // After hiding, a control is hidden exactly when it is in the group or was already hidden in
      // the baseline.
      EXPECT_EQ(hidden[size_t(i)], inGroup || shown[size_t(i)]) << "case " << n << ", control " << i;
      // No group member may be hidden in the baseline, or hiding it would prove nothing.
      EXPECT_TRUE(!inGroup || !shown[size_t(i)]) << "case " << n << ", control " << i;
    }
    hide(false);
    // Showing the group again restores the baseline exactly.
    EXPECT_EQ(HiddenStates(), shown) << "case " << n;
  }
}

TEST_F(Panels, HidingWithAClosedEditorOrStaleIndicesTouchesNothing)
{
  // Adds an index past the end of the control list to the meter group.
  mPlug->mMeterGroup.push_back(100000); // an index from a larger window
  mPlug->HideMeterGroup(false);
  mPlug->HideMeterGroup(true);
  // The valid members are still hidden despite the out-of-range index in the list.
  EXPECT_TRUE(Control(mPlug->mMeterGroup[0])->IsHidden());

  CloseEditor();
  // With the editor closed, both hide calls return with no window to act on.
  mPlug->HideMeterGroup(false);
  mPlug->HideGraphGroup(true);
  EXPECT_EQ(UI(), nullptr);
}

TEST_F(Panels, GraphViewButtonsFollowTheRightAndBottomEdges)
{
  const auto& group = mPlug->mGraphGroup;
  ASSERT_GE(group.size(), 23u);
  std::vector<IRECT> base;
  for (int idx : group)
    base.push_back(Control(idx)->GetRECT());

  SetParamAndIdle(kGUIWidth, 1000);
  SetParamAndIdle(kGUIHeight, 500);
  // Row 0 is the graph panel, which stretches instead of moving, so the fixed rows start at 1.
  for (size_t i = 1; i < 10; ++i) // label, menus and action buttons stay where they are
    EXPECT_EQ(Control(group[i])->GetRECT(), base[i]) << "row " << i + 1;
  // The twelve switches move only sideways, by 1000 - 832 = 168.
  for (size_t i = 10; i < 22; ++i) // the twelve switches move with the right edge
    EXPECT_EQ(Control(group[i])->GetRECT(), base[i].GetTranslated(168, 0)) << "row " << i + 1;
  const IRECT runStop = Control(group[22])->GetRECT(); // run/stop also follows the bottom edge
  // Run/stop moves right and down: 796 + 168 = 964 and 400 + 54 = 454.
  EXPECT_EQ(runStop.L, 964.f);
  EXPECT_EQ(runStop.T, 454.f);
  EXPECT_EQ(runStop.W(), base[22].W());
  EXPECT_EQ(Control(mPlug->mGraphPanelIdx)->GetRECT(), IRECT(324, 80, 960, 478));
  EXPECT_EQ(Control(mPlug->mGraphControlIdx)->GetRECT(), IRECT(332, 84, 960, 472));

  SetParamAndIdle(kGUIWidth, 832);
  SetParamAndIdle(kGUIHeight, 446);
  // At base size again every graph view row is back at its first rectangle.
  for (size_t i = 0; i < group.size(); ++i)
    EXPECT_EQ(Control(group[i])->GetRECT(), base[i]) << "row " << i + 1;
}
