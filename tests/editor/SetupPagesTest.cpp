/*
 * Tests the editor's setup pages by building them alone into a recording UI owned by the fixture,
 * with either the plugin or a recording delegate receiving control changes. The plugin records the
 * control indices of each page, plus the index of the page selector and of the file selectors.
 * Most tests walk those lists, identify controls by dynamic_cast and drive them with mouse events
 * at their centres. ShowOnly imitates the page switch so that only one page takes clicks and
 * draws. The last test instead opens the real editor through EditorFixture and checks that the
 * plugin's own page switch hides the other pages.
 */
#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/IVClickControlsVT.h"
#include "controls/IVColorPickerVT.h"
#include "controls/IVFileSelectorControlHiddenVT.h"
#include "controls/IVPanelControlsVT.h"
#include "controls/IVParameterControlVT.h"
#include "controls/IVPopupMenuVT.h"
#include "controls/IVTextControlVT.h"
#include "controls/IVToggleControlVT.h"
#include "editor/SetupPageTable.h"
#include "EditorFixture.h"
#include "graphics_support/GraphicsTestSupport.h"
#include "kit/HeadlessHost.h"
#include "kit/graphics/IVRadioButtonControl.h"
#include "plugin/Orvalen3.h"
#include "plugin/Orvalen3ParamTable.h"
#include "plugin/TempDataHome.h"

namespace
{
// Kinds of editing control, as classified by KindOf and listed by ExpectedFields.
enum class EKind { Menu, Value, Range, Colour, Check };

// The setup pages alone in a recording editor; the controls report to the given delegate.
class SetupPages : public TempDataHome
{
protected:
  // Replaces any previous UI, which is destroyed on assignment, then has the plugin create only
  // the setup pages into the new graphics; calling it a second time imitates reopening the editor.
  void Build(IEditorDelegate* delegate)
  {
    ui = std::make_unique<RecordingUI>(delegate);
    plug().CreateSetupPages(&ui->g);
  }
  void SetUp() override
  {
    TempDataHome::SetUp();
    host = std::make_unique<HeadlessHost>();
    // The plugin itself is the default delegate, so edits reach its parameters directly.
    Build(&plug());
  }
  void TearDown() override
  {
    // The UI is released before the host, since its delegate can be the plugin that the host owns.
    ui.reset();
    host.reset();
    TempDataHome::TearDown();
  }

  Orvalen3& plug() { return host->PlugAs<Orvalen3>(); }
  // Index as counted by the recording graphics, which is what the page lists store.
  IControl* At(int idx) const { return ui->g.GetControl(idx); }
  // What the show/hide of the views does with "SetupPage": one page visible.
  void ShowOnly(int page)
  {
    // Walks all seven page lists and hides each control unless it belongs to page, so clicks and
    // draws reach only that page.
    for (int p = 0; p < 7; ++p)
      for (int idx : plug().mSetupPageGroups[size_t(p)])
        At(idx)->Hide(p != page);
  }
  void Click(const IRECT& r)
  {
    // A press and a release at the centre of r, with no modifier keys, make one click.
    ui->g.OnMouseDown(r.MW(), r.MH(), IMouseMod());
    ui->g.OnMouseUp(r.MW(), r.MH(), IMouseMod());
  }

  std::unique_ptr<HeadlessHost> host;
  std::unique_ptr<RecordingUI> ui;
};

bool KindOf(IControl* c, EKind& kind, int& param)
{
  // Colour pickers are checked first and report mColorParamIdx rather than GetParamIdx.
  if (auto* p = dynamic_cast<IVColorPickerVT*>(c))
    return kind = EKind::Colour, param = p->mColorParamIdx, true;
  // For the other controls the first matching cast wins, so this order decides the kind of a
  // control that matches more than one cast; anything else, such as a panel, label or button,
  // returns false and leaves kind and param unset.
  if (dynamic_cast<IVParameterControlRangeVT*>(c))
    kind = EKind::Range;
  else if (dynamic_cast<IVParameterControlVT*>(c))
    kind = EKind::Value;
  else if (dynamic_cast<IVPopupMenuVT*>(c))
    kind = EKind::Menu;
  else if (dynamic_cast<IVToggleControlVT*>(c))
    kind = EKind::Check;
  else
    return false;
  param = c->GetParamIdx();
  return true;
}

std::map<int, EKind> ExpectedFields()
{
  std::map<int, EKind> m;
  // A later entry overwrites an earlier one for the same parameter, so the map holds one kind per
  // parameter.
  auto add = [&](std::initializer_list<int> params, EKind k) {
    for (int p : params) m[p] = k;
  };
  add({kGate_mode, kMeasurementMode, kChannelConfig, kChannelRouting, kUnitMode, kWFilterMode, kWFilterLCSlope,
       kWFilterHCSlope, kLRange_mode, kTruePeak_mode, kTimerMode, kScaleLabelMode_lm, kScaleLabelMode_pk,
       kExportDecimalFormat, kExportCSVSeparator, kAutoExportLogCSV},
      EKind::Menu);
  add({kSL_IntWindow, kML_IntWindow, kRefOffset, kWFilterLCFreq, kWFilterHCFreq}, EKind::Value);
  // Alerts: Mode, Level, Period from "IL Min" to "Dialog Min".
  for (int p = kIL_Min_Mode; p <= kDialog_Min_Period; p += 3)
  {
    // Stepping by three treats each alert as three consecutive parameters, a Mode menu followed by
    // Level and Period values; with kIL_Min_Mode at p, the next alert starts at p + 3.
    m[p] = EKind::Menu;
    m[p + 1] = m[p + 2] = EKind::Value;
  }
  // Each range is inclusive and relies on the parameters between the two named ends being
  // contiguous.
  for (int p = kMaxVal_lm; p <= kMinVal_lm; ++p) m[p] = EKind::Range;
  for (int p = kMaxVal_pk; p <= kMinVal_pk; ++p) m[p] = EKind::Range;
  for (int p = kColor_MeterPeakLED_lmc; p <= kColor_MeterSplit5_lmc; ++p) m[p] = EKind::Colour;
  for (int p = kColor_MeterPeakLED_pkc; p <= kColor_MeterSplit5_pkc; ++p) m[p] = EKind::Colour;
  // The readout background is outside the block that starts at kColor_BG_ILc, so it is added on
  // its own.
  m[kColor_BG_Readoutc] = EKind::Colour;
  for (int p = kColor_BG_ILc; p <= kColor_Text_Peakc; ++p) m[p] = EKind::Colour;
  for (int p = kCSVExport_IL; p <= kCSVExport_DIALPRESENT; ++p) m[p] = EKind::Check;
  return m;
}
} // namespace

TEST_F(SetupPages, EachPageListHoldsItsControlsOnceInCreationOrderFromItsPanel)
{
  // Index 0 is the page selector, so the page lists start at 1.
  EXPECT_EQ(plug().mPageSelectorIdx, 0); // created first
  // These sizes add up to 262, so the graphics must hold 263 controls for the check below to pass.
  const std::vector<size_t> sizes = {30, 8, 46, 30, 59, 43, 46};
  std::vector<int> all;
  for (int p = 0; p < 7; ++p)
  {
    const auto& group = plug().mSetupPageGroups[size_t(p)];
    EXPECT_EQ(group.size(), sizes[size_t(p)]) << "page " << p;
    // The ASSERT stops the test before front() could be read from an empty list.
    ASSERT_FALSE(group.empty());
    // Each page opens with its background panel, and every panel has the same rectangle.
    auto* panel = dynamic_cast<IVPanelControlVT*>(At(group.front()));
    ASSERT_NE(panel, nullptr) << "page " << p;
    EXPECT_EQ(panel->GetRECT(), IRECT(320, 56, 812, 372));
    all.insert(all.end(), group.begin(), group.end());
  }
  // Pages in order, controls in creation order, each once, the selector in none.
  std::vector<int> expected(size_t(ui->g.NControls() - 1));
  // With 263 controls this expects 1 to 262: the lists joined in page order must cover every index
  // except 0, with no gap or repeat.
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(all, expected);
}

TEST_F(SetupPages, ANewWindowRecordsTheSameIndicesAgain)
{
  // These copies are taken before the rebuild; equality afterwards means a second CreateSetupPages
  // replaces the recorded indices instead of appending to them.
  const auto groups = plug().mSetupPageGroups;
  const auto files = plug().mFileSelectorIdx;
  Build(&plug()); // the window closed and opened again
  EXPECT_EQ(plug().mSetupPageGroups, groups);
  EXPECT_EQ(plug().mFileSelectorIdx, files);
  EXPECT_EQ(plug().mPageSelectorIdx, 0);
}

TEST_F(SetupPages, HidingAPageHidesAllItDraws)
{
  ShowOnly(kSetupPageGui2);
  // Clearing first keeps only the calls made by this one draw.
  ui->recorder->Clear();
  ui->g.Draw();
  for (const IDrawCall& call : ui->recorder->CallsOf("DrawText"))
    EXPECT_NE(call.text, "SL/ML Meter/Graph"); // a heading of "GUI 1"
  // Finding a GUI 2 heading shows that the draw did reach the visible page, so the absence above
  // is meaningful.
  const auto texts = ui->recorder->Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Readout Color Settings"), texts.end());
}

TEST_F(SetupPages, EveryEditedParameterHasOneControlOfTheRightKind)
{
  std::map<int, EKind> found;
  // count catches a parameter edited by two controls, which found alone would hide because a map
  // keeps one entry per key.
  std::map<int, int> count;
  for (const auto& group : plug().mSetupPageGroups)
    for (int idx : group)
    {
      EKind kind;
      int param;
      if (KindOf(At(idx), kind, param))
        found[param] = kind, ++count[param];
    }
  // Compared as whole maps, so a missing parameter, an extra one or one of the wrong kind each
  // fail.
  EXPECT_EQ(found, ExpectedFields());
  for (const auto& [param, n] : count)
    EXPECT_EQ(n, 1) << kParamTable[param].name;
  // Menus are for choices: every menu edits an enumerated parameter.
  for (const auto& [param, kind] : found)
  {
    if (kind == EKind::Menu)
    {
      EXPECT_EQ(kParamTable[param].kind, ParamDef::kEnum) << kParamTable[param].name;
    }
  }
}

TEST_F(SetupPages, MeterLevelFieldsStopAtTheirNeighbours)
{
  struct Case
  {
    int page, param;
    float dY;        // negative drags up
    int neighbour;   // -1: the parameter's own limit
    double offset;   // from the neighbour's value
  };
  // Each drag is far larger than any range, so the value runs into its limit. For example,
  // kMaxVal_lm dragged up with neighbour -1 must end at its own maximum, while the same field
  // dragged down stops 0.1 above kMeterSplit_lm_Val1.
  const std::vector<Case> cases = {
    {kSetupPageGui1, kMeterSplit_lm_Val2, -100000.f, kMeterSplit_lm_Val1, -0.1},
    {kSetupPageGui1, kMeterSplit_lm_Val2, 100000.f, kMeterSplit_lm_Val3, 0.1},
    {kSetupPageGui1, kMaxVal_lm, 100000.f, kMeterSplit_lm_Val1, 0.1},
    {kSetupPageGui1, kMaxVal_lm, -100000.f, -1, 0.0},
    {kSetupPageGui1, kMinVal_lm, 100000.f, -1, 0.0},
    {kSetupPageGui1, kMinVal_pk, -100000.f, kMeterSplit_pk_Val4, -0.1},
    {kSetupPageGui1, kMeterSplit_pk_Val1, -100000.f, kMaxVal_pk, -0.1},
  };
  for (const Case& c : cases)
  {
    ShowOnly(c.page);
    IControl* field = nullptr;
    // The loop does not break, so the last matching range field on the page is used.
    for (int idx : plug().mSetupPageGroups[size_t(c.page)])
      if (dynamic_cast<IVParameterControlRangeVT*>(At(idx)) && At(idx)->GetParamIdx() == c.param)
        field = At(idx);
    ASSERT_NE(field, nullptr);
    const IRECT r = field->GetRECT();
    ui->g.OnMouseDown(r.MW(), r.MH(), IMouseMod());
    // One drag with no intermediate moves, offset only vertically by dY.
    ui->g.OnMouseDrag(r.MW(), r.MH(), 0.f, c.dY, IMouseMod());
    ui->g.OnMouseUp(r.MW(), r.MH(), IMouseMod());
    const IParam& p = *plug().GetParam(c.param);
    // With no neighbour, an upward drag (negative dY) should reach the maximum and a downward drag
    // the minimum.
    const double want = c.neighbour >= 0 ? plug().GetParam(c.neighbour)->Value() + c.offset
                                         : (c.dY < 0 ? p.GetMax() : p.GetMin());
    EXPECT_NEAR(p.Value(), want, 1e-9) << p.GetName() << " dY " << c.dY;
  }
}

TEST_F(SetupPages, FileSelectorsFillTheirEntriesAndTakeTheClicksOfTheirButtons)
{
  struct Case
  {
    int slot, page, afterAction;
    EFileAction action;
    const char* extension;
    const char* button;
  };
  const std::vector<Case> cases = {
    {2, kSetupPageGui2, kActionLoadReadoutColors, EFileAction::Open, "gcls", "Load"},
    {3, kSetupPageGui2, kActionSaveReadoutColors, EFileAction::Save, "gcls", "Save"},
    {4, kSetupPageGui1, kActionLoadLoudnessMeterColors, EFileAction::Open, "mcls", "Load"},
    {5, kSetupPageGui1, kActionSaveLoudnessMeterColors, EFileAction::Save, "mcls", "Save"},
    {6, kSetupPageGui1, kActionLoadPeakMeterColors, EFileAction::Open, "mcls", "Load"},
    {7, kSetupPageGui1, kActionSavePeakMeterColors, EFileAction::Save, "mcls", "Save"},
  };
  // The export selectors belong to the header.
  EXPECT_EQ(plug().mFileSelectorIdx[0], -1);
  EXPECT_EQ(plug().mFileSelectorIdx[1], -1);

  // Clicks go to a delegate that records them, so no colour file is touched.
  TestDelegate spy(kNumParams);
  // Rebuilt so the controls report to spy; the recorded indices stay the same, as
  // ANewWindowRecordsTheSameIndicesAgain checks.
  Build(&spy);
  for (const Case& c : cases)
  {
    const int idx = plug().mFileSelectorIdx[size_t(c.slot)];
    auto* sel = dynamic_cast<IVFileSelectorControlHiddenVT*>(At(idx));
    ASSERT_NE(sel, nullptr) << c.slot;
    EXPECT_EQ(sel->mActionAfter, c.afterAction);
    // No action is expected before the dialog, only mActionAfter once the dialog is done.
    EXPECT_EQ(sel->mActionBefore, -1);
    // mFileAction is stored as an int, so the EFileAction value is converted before comparing.
    EXPECT_EQ(sel->mFileAction, int(c.action));
    EXPECT_STREQ(sel->mExtension.Get(), c.extension);
    EXPECT_STREQ(sel->mDirectory.Get(), plug().mDataPath.Get());
    const auto& group = plug().mSetupPageGroups[size_t(c.page)];
    EXPECT_NE(std::find(group.begin(), group.end(), idx), group.end());
    // Drawn underneath: a button of the same rectangle without an action of its own.
    auto* button = dynamic_cast<IVClickButtonControlVT*>(At(idx - 1));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetRECT(), sel->GetRECT());
    EXPECT_EQ(button->mActionId, -1);
    EXPECT_STREQ(button->mLabel.Get(), c.button);

    // Only this page is shown, so no control of another page overlaps the click.
    ShowOnly(c.page);
    spy.changes.clear();
    // The dialog count is read before the click, so each case checks for exactly one more dialog.
    const int dialogs = ui->prompts->fileCalls;
    Click(sel->GetRECT());
    ui->Tick();
    EXPECT_EQ(ui->prompts->fileCalls, dialogs + 1);
    EXPECT_EQ(ui->prompts->lastAction, c.action);
    EXPECT_EQ(ui->prompts->lastExtension, c.extension);
    // The delegate must see exactly one change: the after-action, with kUI as its source.
    EXPECT_EQ(spy.changes, (std::vector<std::pair<int, EParamSource>>{{c.afterAction, kUI}}));
    // The selector on top takes the click, so the button underneath stays unpressed.
    EXPECT_EQ(button->GetValue(), 0.0); // never pressed
  }
}

TEST_F(SetupPages, DefaultButtonsReportTheirActionWithoutADialog)
{
  TestDelegate spy(kNumParams);
  Build(&spy);
  // The map visits pages in ascending key order; within a page, buttons are met in creation order,
  // so each vector lists the actions in that order.
  const std::map<int, std::vector<int>> expected = {
    {kSetupPageGui1, {kActionDefaultLoudnessMeterColors, kActionDefaultPeakMeterColors}},
    {kSetupPageGui2, {kActionDefaultReadoutColors}},
  };
  for (const auto& [page, actions] : expected)
  {
    ShowOnly(page);
    std::vector<int> reported;
    for (int idx : plug().mSetupPageGroups[size_t(page)])
      if (auto* b = dynamic_cast<IVClickButtonControlVT*>(At(idx)); b && b->mLabel.Get() == std::string("Default"))
      {
        spy.changes.clear();
        Click(b->GetRECT());
        // Each click must produce exactly one change, the action itself, with no dialog in
        // between.
        ASSERT_EQ(spy.changes.size(), 1u);
        reported.push_back(spy.changes[0].first);
      }
    EXPECT_EQ(reported, actions);
  }
  // Checked across both pages: no Default button opened a file prompt.
  EXPECT_EQ(ui->prompts->fileCalls, 0);
}

TEST_F(SetupPages, ClickingAPageSelectorOptionChangesSetupPage)
{
  auto* sel = dynamic_cast<IVRadioButtonControl*>(At(plug().mPageSelectorIdx));
  ASSERT_NE(sel, nullptr);
  EXPECT_EQ(sel->GetParamIdx(), kSetupPage);
  EXPECT_EQ(sel->GetRECT(), IRECT(328, 372, 776, 396));
  const IParam& page = *plug().GetParam(kSetupPage);
  // The options must match the parameter's display texts one for one, so clicking option i sets
  // value i.
  ASSERT_EQ(sel->NOptions(), page.NDisplayTexts());
  // Going down from the last option, each click after the first picks a different option from the
  // one before.
  for (int i = sel->NOptions() - 1; i >= 0; --i)
  {
    EXPECT_STREQ(sel->GetOption(i).c_str(), page.GetDisplayText(i));
    Click(sel->GetOptionRect(i));
    EXPECT_EQ(page.Int(), i);
    // mSetupPage is atomic, hence load().
    EXPECT_EQ(plug().mSetupPage.load(), i);
    EXPECT_EQ(sel->GetSelectedIdx(), i);
  }
}

TEST_F(SetupPages, MeterScaleTextsAlignAsTheirBlocks)
{
  std::vector<EAlign> aligns;
  // Two texts share this label, and their order in the page list must give Near for the first and
  // Center for the second.
  for (int idx : plug().mSetupPageGroups[kSetupPageGui1])
    if (auto* t = dynamic_cast<IVTextControlVT*>(At(idx)); t && t->GetStr() == "Meter Scale")
      aligns.push_back(t->GetText().mAlign);
  EXPECT_EQ(aligns, (std::vector<EAlign>{EAlign::Near, EAlign::Center}));
}

using SetupPagesInEditor = EditorFixture;

TEST_F(SetupPagesInEditor, ThePageSelectorOfTheOpenEditorShowsTheChosenPage)
{
  // kSetup is set before the editor opens, and the selector must then be visible.
  SetParamFromUI(kSetup, 1);
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  Orvalen3& p = Plug();
  auto* sel = ControlAs<IVRadioButtonControl>(p.mPageSelectorIdx);
  ASSERT_NE(sel, nullptr);
  ASSERT_FALSE(sel->IsHidden());
  for (int page : {kSetupPageMisc, kSetupPageAlerts1, kSetupPageMain1})
  {
    const IRECT r = sel->GetOptionRect(page);
    g->OnMouseDown(r.MW(), r.MH(), IMouseMod());
    g->OnMouseUp(r.MW(), r.MH(), IMouseMod());
    // One idle tick lets the page change reach the views before the checks run.
    Host().Idle(1);
    EXPECT_EQ(p.GetParam(kSetupPage)->Int(), page);
    // The ASSERT stops at the first control in the wrong state, naming its page and the page that
    // is shown.
    for (int q = 0; q < kNumSetupPages; ++q)
      for (int idx : p.mSetupPageGroups[size_t(q)])
        ASSERT_EQ(Control(idx)->IsHidden(), q != page) << "page " << q << " shown " << page;
  }
}
