/*
 * Checks the editor layout the plugin builds: which controls exist at which indices, where they
 * sit, and how they move when window size, layout mode or scale changes. Each test opens an editor
 * through the fixture, finds controls by index, tag or bound parameter, and compares types,
 * rectangles and bindings with fixed numbers for the 832 by 446 base window. Prints and Pointers
 * take snapshots of a window's control list, so a later state can be compared with an earlier one
 * across a resize or a close and reopen. Size changes arrive either as parameters followed by idle
 * ticks or as mouse drags on the corner resizer.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "controls/IBBitmapControlsVT.h"
#include "controls/IBInfoMenuVT.h"
#include "controls/IBPresetMenuVT.h"
#include "controls/IVClickControlsVT.h"
#include "controls/IVFileSelectorControlHiddenVT.h"
#include "controls/IVPanelControlsVT.h"
#include "controls/IVParameterControlVT.h"
#include "controls/IVTextControlVT.h"
#include "kit/graphics/IControlBases.h"
#include "kit/graphics/IGraphicsCairo.h"

namespace
{
// What identifies a control across two windows.
struct ControlPrint
{
  // Holds the dynamic type name from typeid; its text is implementation-defined, but two controls
  // of the same class give equal names within one run.
  std::string type;
  IRECT rect;
  int param, tag;
  // The defaulted member-wise equality (C++20) lets whole vectors of prints be compared in a
  // single EXPECT_EQ.
  bool operator==(const ControlPrint&) const = default;
};

// Snapshot of every control in list order, so comparing two snapshots catches a different class,
// position, parameter or tag at any index.
std::vector<ControlPrint> Prints(IGraphics& g)
{
  std::vector<ControlPrint> out;
  for (int i = 0; i < g.NControls(); ++i)
  {
    IControl* c = g.GetControl(i);
    out.push_back({typeid(*c).name(), c->GetRECT(), c->GetParamIdx(), c->GetTag()});
  }
  return out;
}

// Compares object identity, not contents, which proves that a resize reuses the existing control
// objects rather than building new ones.
std::vector<IControl*> Pointers(IGraphics& g)
{
  std::vector<IControl*> out;
  for (int i = 0; i < g.NControls(); ++i)
    out.push_back(g.GetControl(i));
  return out;
}

// The returned pointer points into the control's own string, so it is valid only while that
// control exists and its text is unchanged; a non-text control gives a fixed marker, so a STREQ
// fails with a readable value instead of reading through null.
const char* Str(IControl* c)
{
  auto* t = dynamic_cast<ITextControl*>(c);
  return t ? t->GetStr().c_str() : "<not a text>";
}
} // namespace

using EditorLayout = EditorFixture;

TEST_F(EditorLayout, FirstRunCreatesHiddenParamsHeaderAndReadoutsInOrder)
{
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  Orvalen3& p = Plug();
  EXPECT_TRUE(p.mControlsCreated);
  EXPECT_TRUE(p.mLayoutDone);
  // With default settings the window opens at the base size; the resize tests measure their
  // offsets from these two numbers.
  EXPECT_EQ(g->Width(), 832);
  EXPECT_EQ(g->Height(), 446);

  // 62 invisible parameter controls come first, in this order.
  std::vector<int> expected = {0, 1, 2, 3, 187};
  // Parameter 187 sits between 3 and 4 in creation order; the three ranges then add 18, 6 and 33
  // indices, so 5 + 18 + 6 + 33 = 62, which the size check guards before the loop indexes into the
  // list.
  for (int i = 4; i <= 21; ++i) expected.push_back(i);
  for (int i = 104; i <= 109; ++i) expected.push_back(i);
  for (int i = 117; i <= 149; ++i) expected.push_back(i);
  ASSERT_EQ(expected.size(), 62u);
  for (int i = 0; i < 62; ++i)
  {
    // ControlAs yields null when the control at that index has another type, so a missing or
    // shifted hidden control fails here and reports its index.
    auto* c = ControlAs<IVParameterControlHiddenVT>(i);
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(c->GetParamIdx(), expected[std::size_t(i)]) << i;
  }

  // Header strips, overlay and the footer's first button by position in the list.
  auto* strip = ControlAs<IPanelControl>(62);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetRECT(), IRECT(0, 0, 832, 48));
  EXPECT_EQ(strip->GetColor(), IColor(255, 38, 37, 36));
  ASSERT_NE(ControlAs<IPanelControl>(66), nullptr);
  // The footer strip is the bottom 18 pixels of the window: 446 - 18 = 428.
  EXPECT_EQ(Control(66)->GetRECT(), IRECT(0, 428, 832, 446));
  ASSERT_NE(ControlAs<IBBitmapControlVT>(67), nullptr);
  EXPECT_EQ(Control(67)->GetRECT().T, 0.f);

  // The tag finds the preset menu wherever it sits; the index check that follows then pins down
  // its place in the list.
  auto* preset = dynamic_cast<IBPresetMenuVT*>(g->GetControlWithTag(3));
  ASSERT_NE(preset, nullptr);
  EXPECT_EQ(g->GetControlIdx(preset), 69);
  EXPECT_EQ(preset->GetRECT(), IRECT(552, 13, 811, 36));
  EXPECT_EQ(preset->mTextRect, IRECT(556, 13, 784, 36));
  EXPECT_FALSE(preset->mShowButtons);
  EXPECT_EQ(preset->mScanUserPresetsAction, kActionScanUserPresets);
  EXPECT_STREQ(preset->mExtension.Get(), "vrs");
  auto* info = dynamic_cast<IBInfoMenuVT*>(g->GetControlWithTag(1));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(g->GetControlIdx(info), 70);
  EXPECT_EQ(info->mConfig.mTooltipsParam, kTooltips);
  EXPECT_EQ(info->mConfig.mExtraParamBase, kActionGuiScalePreset);
  EXPECT_EQ(info->mConfig.mExtraParams.size(), 1u);
  EXPECT_NE(std::string(info->mConfig.mChangelogUrl.Get()).find("products/orvalen#Changelog"), std::string::npos);

  // Members name controls of the right kind at the right place.
  auto* update = ControlAs<IBUpdateControlVT>(p.mUpdateIconIdx);
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(update->mActionId, kActionCheckUpdate);
  EXPECT_EQ(update->GetRECT().L, 141.f);
  EXPECT_STREQ(Str(Control(p.mPreGainTextIdx)), "dB");
  EXPECT_EQ(Control(p.mPreGainTextIdx)->GetRECT(), IRECT(403, 30, 433, 42));
  EXPECT_STREQ(Str(Control(p.mTargetTextIdx)), "dB");
  // The expected unit follows the plugin's current true-peak mode, so the check holds under either
  // setting.
  EXPECT_STREQ(Str(Control(p.mCeilingTextIdx)), p.mTruePeakMode == 0 ? "dBFS" : "dBTP");
  for (int i : {0, 1})
  {
    // Selector 0 exports CSV and selector 1 a log; each has one action id before the save dialog
    // and another after it, and both sit in the layout with a nonzero width.
    auto* sel = ControlAs<IVFileSelectorControlHiddenVT>(p.mFileSelectorIdx[std::size_t(i)]);
    ASSERT_NE(sel, nullptr) << i;
    EXPECT_STREQ(sel->mExtension.Get(), i == 0 ? "csv" : "log");
    EXPECT_EQ(sel->mActionBefore, i == 0 ? kActionPrepareCsvExport : kActionPrepareLogExport);
    EXPECT_EQ(sel->mActionAfter, i == 0 ? kActionExportCsv : kActionExportLog);
    EXPECT_EQ(sel->mFileAction, int(EFileAction::Save));
    EXPECT_EQ(sel->GetRECT().L, i == 0 ? 484.f : 518.f);
    EXPECT_GT(sel->GetRECT().W(), 0.f);
  }
  auto* pregain = ControlWithParam(kPreGain);
  ASSERT_NE(dynamic_cast<IVParameterControlVT*>(pregain), nullptr);
  EXPECT_EQ(pregain->GetRECT(), IRECT(342, 18, 402, 42));
  EXPECT_FALSE(pregain->GetPromptDisabled());
  EXPECT_EQ(ControlWithParam(kPlay)->GetTooltip(), "Start/stop metering");
  EXPECT_NE(dynamic_cast<IBPushControlVT*>(ControlWithParam(kMeterReset)), nullptr);

  // Readouts: the frame, then the kinds of control one after the other.
  ASSERT_NE(ControlAs<IVPanelControlVT>(p.mReadoutFrameIdx), nullptr);
  EXPECT_EQ(Control(p.mReadoutFrameIdx)->GetRECT(), IRECT(6, 54, 298, 370));
  const ReadoutControls& il = p.mReadouts[kReadoutIL];
  const ReadoutControls& time = p.mReadouts[kReadoutTime];
  const ReadoutControls& peak = p.mReadouts[kReadoutTruePeak];
  // Readout panels come right after the frame: IL at one past the frame index and true peak at six
  // past.
  EXPECT_EQ(il.mPanel, p.mReadoutFrameIdx + 1);
  EXPECT_EQ(peak.mPanel, p.mReadoutFrameIdx + 6);
  EXPECT_EQ(il.mHighlight, il.mValuePanel + 1);
  ASSERT_NE(ControlAs<IVPanelControlSwitchVT>(il.mHighlight), nullptr);
  EXPECT_TRUE(Control(il.mHighlight)->GetIgnoreMouse());
  // An index of -1 marks a readout element that was never created; SL has no highlight.
  EXPECT_EQ(p.mReadouts[kReadoutSL].mHighlight, -1);
  // Element kinds are created in passes across all readouts: every value panel comes before any
  // caption, and every caption before any value text.
  EXPECT_LT(peak.mValuePanel, il.mCaption);
  EXPECT_LT(peak.mCaption, il.mValue);
  // The hidden click area is created right after the value and covers the same rectangle, so a
  // press on the IL value reaches the reset action.
  auto* click = ControlAs<IVClickControlHiddenVT>(il.mValue + 1);
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->mActionId, kActionResetAlertsIL);
  EXPECT_EQ(click->GetRECT(), Control(il.mValue)->GetRECT());
  EXPECT_EQ(ControlAs<IVClickControlHiddenVT>(time.mValue + 1), nullptr); // the time has no click area
  EXPECT_EQ(time.mSubValue, -1);
  EXPECT_EQ(time.mLed, -1);
  EXPECT_EQ(time.mExtra1, -1);
  EXPECT_EQ(p.mReadouts[kReadoutRange].mExtra2, p.mReadouts[kReadoutRange].mExtra1 + 1);
  EXPECT_STREQ(Str(Control(time.mValue)), "00:00:00.0");
  EXPECT_STREQ(Str(Control(time.mUnit)), "hh:mm:ss.s");
  EXPECT_EQ(Control(time.mValue)->GetText().mSize, 20.f);
  EXPECT_EQ(Control(il.mValue)->GetText().mSize, 26.f);
  // The unit text is the label for the current unit mode, with "FS" added only when the reference
  // offset is exactly zero.
  EXPECT_EQ(std::string(Str(Control(il.mUnit))),
            std::string(p.mUnitLabels[p.mUnitMode]) + (p.mRefOffset == 0.0 ? "FS" : ""));
  EXPECT_STREQ(Str(Control(il.mCaption)), "Integrated IL");
  EXPECT_EQ(Control(il.mCaption)->GetText().mFGColor, IColor::FromRGB(p.mColorLabelILc));
  EXPECT_EQ(Control(il.mValue)->GetText().mFGColor, IColor::FromRGB(p.mColorTextILc));
  EXPECT_EQ(dynamic_cast<IVPanelControlVT*>(Control(il.mValuePanel))->mFillPattern.mColor,
            IColor::FromRGB(p.mColorBGIILc));
  auto* led = ControlAs<IBBitmapControlVT>(peak.mLed);
  ASSERT_NE(led, nullptr);
  // The true-peak LED bitmap has four frames.
  EXPECT_EQ(led->GetBitmap().N(), 4);
  EXPECT_EQ(led->GetRECT().L, 168.f);
  EXPECT_EQ(led->GetRECT().T, 296.f);

  // The corner resizer stays on top of everything.
  EXPECT_NE(dynamic_cast<IBCornerResizerControlVT*>(Control(g->NControls() - 1)), nullptr);
  // GetLastControlIndex leaves out the resizer, which is always last, and so reports the control
  // just below it.
  EXPECT_EQ(p.GetLastControlIndex(g), g->NControls() - 2);
}

TEST_F(EditorLayout, AttachControlIndexNamesTheNewControlWithTheResizerOnTop)
{
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  auto panel = std::make_unique<IPanelControl>(IRECT(1, 2, 3, 4), COLOR_WHITE);
  IControl* raw = panel.get();
  // AttachControlIndex inserts the new control below the resizer and returns its index; because
  // the resizer stays on top, the new control becomes the last one GetLastControlIndex reports.
  const int idx = Plug().AttachControlIndex(g, std::move(panel));
  EXPECT_EQ(g->GetControl(idx), raw);
  EXPECT_EQ(Plug().GetLastControlIndex(g), idx);
}

TEST_F(EditorLayout, CompactLayoutOpensTheLeftStrip)
{
  // Layout 0 is the compact layout; it is set before the editor opens so the window is created
  // narrow.
  SetParamFromUI(kGUILayout, 0);
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Width(), 304);
  EXPECT_EQ(g->Height(), 446);
  // The layout still follows "GUI Width": right-anchored controls lie outside the window.
  EXPECT_EQ(Control(62)->GetRECT(), IRECT(0, 0, 832, 48));
  EXPECT_TRUE(Plug().mLayoutDone);
}

// One window size, the rectangles expected there for the header and footer strips, and the
// expected top edge of the IL match control.
struct SizeCase
{
  int width, height;
  IRECT headerStrip, footerStrip;
  float matchY;
};

class EditorSizes : public EditorFixture, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(EditorSizes, AnchoredControlsKeepTheirDistanceToTheEdges)
{
  const SizeCase& s = GetParam();
  SetParamFromUI(kGUIWidth, s.width);
  SetParamFromUI(kGUIHeight, s.height);
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Width(), s.width);
  EXPECT_EQ(g->Height(), s.height);
  EXPECT_EQ(Control(62)->GetRECT(), s.headerStrip);
  // Control 64 fills the area between the strips: its top is one pixel below the 48 pixel header
  // and its bottom is 19 pixels above the window's bottom edge.
  EXPECT_EQ(Control(64)->GetRECT(), IRECT(0, 49, float(s.width), float(s.height) - 19.f));
  EXPECT_EQ(Control(66)->GetRECT(), s.footerStrip);
  // Point entries: the footer follows the bottom edge, the preset menu stays put.
  IControl* matchIL = ControlWithParam(kMatch_IL);
  EXPECT_EQ(matchIL->GetRECT().L, 8.f);
  // The match control follows the bottom edge: 397 at height 446 and 451 at height 500, so 54 more
  // pixels of height move it down by 54.
  EXPECT_EQ(matchIL->GetRECT().T, s.matchY);
  EXPECT_EQ(matchIL->GetTargetRECT(), matchIL->GetRECT());
  EXPECT_EQ(g->GetControlWithTag(3)->GetRECT(), IRECT(552, 13, 811, 36));
  // The ceiling unit text moves by the same vertical offset as the match control; at height 500
  // that offset is 451 - 397 = 54, giving (273, 461, 303, 473), and it never moves sideways.
  EXPECT_EQ(Control(Plug().mCeilingTextIdx)->GetRECT(), IRECT(273, 407, 303, 419).GetTranslated(0, s.matchY - 397));
  // Readouts have no entries.
  EXPECT_EQ(Control(Plug().mReadouts[kReadoutML].mPanel)->GetRECT(), IRECT(16, 268, 150, 360));
}

INSTANTIATE_TEST_SUITE_P(
  Sizes, EditorSizes,
  ::testing::Values(SizeCase{832, 446, {0, 0, 832, 48}, {0, 428, 832, 446}, 397},
                    SizeCase{1200, 446, {0, 0, 1200, 48}, {0, 428, 1200, 446}, 397},
                    SizeCase{1000, 500, {0, 0, 1000, 48}, {0, 482, 1000, 500}, 451},
                    // Below the base width right-anchored edges move left by the same rule.
                    SizeCase{600, 446, {0, 0, 600, 48}, {0, 428, 600, 446}, 397}),
  [](const ::testing::TestParamInfo<SizeCase>& info) {
    // Test names are made from the width and height, for example "1000x500".
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
  });

TEST_F(EditorLayout, FixedRulesStretchTheMeterAndGraphViews)
{
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  Orvalen3& p = Plug();
  // Stand-ins where the views' controls would be.
  std::vector<int> idx;
  // Attaches 18 plain panels: the first 16 fill the meter slots and the last two the graph panel
  // and graph control slots, so every index RepositionControls uses names a real control.
  for (int i = 0; i < 18; ++i)
    idx.push_back(p.AttachControlIndex(g, std::make_unique<IPanelControl>(IRECT(), COLOR_BLACK)));
  for (int i = 0; i < 16; ++i)
    p.mMeterControls[std::size_t(i)] = idx[std::size_t(i)];
  p.mGraphPanelIdx = idx[16];
  p.mGraphControlIdx = idx[17];

  // Writes the size fields directly, without parameters or idle ticks; RepositionControls lays out
  // from these fields.
  p.mGUIWidth = 1000;
  p.mGUIHeight = 500;
  p.RepositionControls(g);
  // The meter view stretches only downward: its bottom keeps 22 pixels to the window edge (500 -
  // 22 = 478, and 446 - 22 = 424 at base size), while its right edge stays at 800.
  EXPECT_EQ(Control(idx[0])->GetRECT(), IRECT(324, 54, 800, 478));
  EXPECT_EQ(Control(idx[1])->GetRECT(), IRECT(338, 56, 500, 476));
  EXPECT_EQ(Control(idx[4])->GetRECT(), IRECT(456, 64, 488, 472));
  EXPECT_EQ(Control(idx[5])->GetRECT(), IRECT(506, 56, 784, 476));
  // Channel meter 9 sits at 544 + 24 * 9 = 760, and its bottom keeps 28 pixels to the bottom edge:
  // 500 - 28 = 472.
  EXPECT_EQ(Control(idx[15])->GetRECT(), IRECT(760, 64, 780, 472));
  // The graph view stretches both ways: its right edge keeps 40 pixels to the window edge, so 1000
  // - 40 = 960 here and 832 - 40 = 792 at base size.
  EXPECT_EQ(Control(idx[16])->GetRECT(), IRECT(324, 80, 960, 478));
  EXPECT_EQ(Control(idx[17])->GetRECT(), IRECT(332, 84, 960, 472));
  // The graph control's target rectangle is kept equal to its drawn rectangle, so mouse hits
  // follow the stretched area.
  EXPECT_EQ(Control(idx[17])->GetTargetRECT(), IRECT(332, 84, 960, 472));

  p.mGUIWidth = 832;
  p.mGUIHeight = 446;
  p.RepositionControls(g);
  EXPECT_EQ(Control(idx[6])->GetRECT(), IRECT(544, 64, 564, 418));
  EXPECT_EQ(Control(idx[16])->GetRECT(), IRECT(324, 80, 792, 424));
  EXPECT_EQ(Control(idx[17])->GetRECT(), IRECT(332, 84, 792, 418));
}

TEST_F(EditorLayout, ResizeOnlyMovesControls)
{
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  const std::vector<IControl*> before = Pointers(*g);
  const std::vector<ControlPrint> base = Prints(*g);
  const std::size_t entries = Plug().mRePosEntries.size();

  SetParamAndIdle(kGUIWidth, 1000);
  // The same window object is still the editor after the resize, so a resize does not reopen the
  // window.
  ASSERT_EQ(UI(), g);
  EXPECT_EQ(g->Width(), 1000);
  EXPECT_EQ(Pointers(*g), before);
  EXPECT_EQ(Control(62)->GetRECT(), IRECT(0, 0, 1000, 48));
  // A resize reuses the existing repositioning entries and adds none.
  EXPECT_EQ(Plug().mRePosEntries.size(), entries);

  // Compact: the window narrows to the left strip whatever "GUI Width" holds.
  SetParamAndIdle(kGUILayout, 0);
  EXPECT_EQ(g->Width(), 304);
  EXPECT_EQ(Pointers(*g), before);

  SetParamAndIdle(kGUILayout, 1);
  SetParamAndIdle(kGUIWidth, 832);
  EXPECT_EQ(g->Width(), 832);
  // After compact mode and back at 832 wide, every print matches the first snapshot, so a round
  // trip of resizes moves nothing by even a pixel.
  EXPECT_EQ(Prints(*g), base);
}

TEST_F(EditorLayout, ReopeningCreatesTheSameControlsAtTheSameIndices)
{
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  const std::vector<ControlPrint> first = Prints(*g);
  Orvalen3& p = Plug();
  // Copies of the index tables taken before closing, compared with the tables the reopened window
  // fills in.
  const auto readouts = p.mReadouts;
  const int update = p.mUpdateIconIdx, frame = p.mReadoutFrameIdx;
  const auto selectors = p.mFileSelectorIdx;
  const std::size_t entries = p.mRePosEntries.size();
  EXPECT_GT(entries, 0u);

  CloseEditor();
  EXPECT_EQ(UI(), nullptr);
  g = OpenEditor();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Prints(*g), first);
  EXPECT_EQ(p.mUpdateIconIdx, update);
  EXPECT_EQ(p.mReadoutFrameIdx, frame);
  EXPECT_EQ(p.mFileSelectorIdx, selectors);
  for (int r = 0; r < kNumReadouts; ++r)
  {
    EXPECT_EQ(p.mReadouts[std::size_t(r)].mValue, readouts[std::size_t(r)].mValue) << r;
    EXPECT_EQ(p.mReadouts[std::size_t(r)].mLed, readouts[std::size_t(r)].mLed) << r;
  }
  // Each window keeps one set of repositioning entries, not one more per opening.
  EXPECT_EQ(p.mRePosEntries.size(), entries);
  // Sorting and then looking for equal neighbours proves that no setup page lists the same control
  // index twice, as a second opening that appended to the page lists would.
  for (const auto& page : p.mSetupPageGroups)
  {
    std::vector<int> sorted = page;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  }
}

TEST_F(EditorLayout, NoDrawingContextCreatesNothingAndDropsTheEditor)
{
  // The fixture then opens a window without a drawing context; the window object exists but stays
  // empty.
  mNoDrawContext = true;
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->NControls(), 0);
  EXPECT_FALSE(Plug().HasUI());
  EXPECT_FALSE(Plug().mControlsCreated);
  EXPECT_FALSE(Plug().mLayoutDone);
  // Idle work that needs a laid-out editor stays away from the empty window.
  SetParamAndIdle(kGUIWidth, 1000);
  EXPECT_EQ(g->NControls(), 0);

  CloseEditor();
  mNoDrawContext = false;
  // Once the plugin reports no UI, the next opening returns null even with a drawing context
  // available again.
  EXPECT_EQ(OpenEditor(), nullptr);
}

TEST_F(EditorLayout, NoDrawingContextAfterAGoodWindowLeavesNoStaleLayout)
{
  ASSERT_NE(OpenEditor(), nullptr);
  EXPECT_TRUE(Plug().mLayoutDone);
  CloseEditor();
  mNoDrawContext = true;
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->NControls(), 0);
  EXPECT_FALSE(Plug().mLayoutDone);
  EXPECT_FALSE(Plug().mControlsCreated);
}

TEST_F(EditorLayout, MakeGraphicsFollowsTheEditorSettings)
{
  SetParamFromUI(kGUIWidth, 1000);
  SetParamFromUI(kGUIHeight, 600);
  SetParamFromUI(kGUIScale, 1.5);
  // MakeGraphics called directly returns an owned window built from the current settings, without
  // opening it as the editor.
  std::unique_ptr<IGraphics> g = Plug().MakeGraphics();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Width(), 1000);
  EXPECT_EQ(g->Height(), 600);
  EXPECT_FLOAT_EQ(g->GetDrawScale(), 1.5f);
  EXPECT_EQ(g->FPS(), 60);
  EXPECT_EQ(g->GetDelegate(), &Plug());
  EXPECT_NE(dynamic_cast<IGraphicsCairo*>(g->GetDrawContext()), nullptr);
  EXPECT_GT(g->GetResources().Size(), 0u);

  SetParamFromUI(kGUILayout, 0);
  // The compact layout gives a 304 wide window even though "GUI Width" holds 1000.
  EXPECT_EQ(Plug().MakeGraphics()->Width(), 304);
}

TEST_F(EditorLayout, CairoEditorFindsEveryFontAndBitmapAndPaints)
{
  // Keeps the real Cairo drawing backend, so Draw produces pixels that GetPixel can read.
  mKeepBackend = true;
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  for (const char* font : {"Roboto-Regular.ttf", "verdana.ttf", "verdanab.ttf", "Repetition-Scrolling.ttf"})
    EXPECT_FALSE(g->GetResources().Find(font).empty()) << font;
  for (int i = 0; i < g->NControls(); ++i)
  {
    if (auto* bm = dynamic_cast<IBitmapBase*>(g->GetControl(i)))
    {
      // Each control with a bitmap must have loaded it from the resources; an invalid bitmap
      // points to a missing file.
      EXPECT_TRUE(bm->GetBitmap().IsValid()) << "control " << i;
    }
  }
  auto* preset = dynamic_cast<IBPresetMenuVT*>(g->GetControlWithTag(3));
  ASSERT_NE(preset, nullptr);
  EXPECT_TRUE(preset->mPrevBitmap.IsValid());
  // Paints the whole window into the Cairo surface before a pixel is read.
  g->Draw();
  auto* cairo = dynamic_cast<IGraphicsCairo*>(g->GetDrawContext());
  ASSERT_NE(cairo, nullptr);
  // The footer strip right of the footer's overlay picture.
  EXPECT_EQ(cairo->GetPixel(310, 440), IColor(255, 38, 37, 36));
}

class EditorWithoutUI : public EditorFixture
{
protected:
  // Writes the settings file before the plugin is created, so the setting is read when the plugin
  // starts up.
  void BeforeCreate() override { WriteIni("HasUI=0\n"); }
};

TEST_F(EditorWithoutUI, SettingsFileWithoutEditorGivesNoWindow)
{
  EXPECT_FALSE(Plug().HasUI());
  EXPECT_EQ(OpenEditor(), nullptr);
}

TEST_F(EditorLayout, CornerDragStaysWithinTheEditorSizeRange)
{
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  const int n = g->NControls();
  // Presses four pixels inside the bottom-right corner of the 832 by 446 window, where the corner
  // resizer sits.
  g->OnMouseDown(828, 442, IMouseMod());
  ASSERT_TRUE(g->GetResizingInProcess());
  EXPECT_EQ(g->GetResizerMode(), EUIResizerMode::Size);
  // A drag of -728 by -342 asks for 104 by 104; the window stops at its minimum of 304 wide and
  // 446 high.
  g->OnMouseDrag(100, 100, -728, -342, IMouseMod());
  EXPECT_EQ(g->Width(), 304);
  EXPECT_EQ(g->Height(), 446);
  g->OnMouseDrag(5000, 5000, 4900, 4900, IMouseMod());
  g->OnMouseUp(5000, 5000, IMouseMod());
  // The maximum is three times the base size in each direction: 3 × 832 = 2496 and 3 × 446 = 1338.
  EXPECT_EQ(g->Width(), 2496);
  EXPECT_EQ(g->Height(), 1338);
  EXPECT_EQ(g->NControls(), n);
}

TEST_F(EditorLayout, ResizeMovesExactlyTheAnchoredControlsByTheirDistanceToTheEdges)
{
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  Orvalen3& p = Plug();
  const std::vector<ControlPrint> base = Prints(*g);
  SetParamAndIdle(kGUIWidth, 1200);
  SetParamAndIdle(kGUIHeight, 500);
  ASSERT_EQ(g->Width(), 1200);
  ASSERT_EQ(g->Height(), 500);
  // The offsets from the base size: 1200 - 832 = 368 and 500 - 446 = 54.
  const float dX = 368.f, dY = 54.f;

  std::vector<bool> moved(std::size_t(g->NControls()), false);
  // Rect entries move each anchored edge of the stored rectangle by the offset; point entries
  // shift the whole earlier rectangle when anchored to the right or bottom edge. An entry anchored
  // right and bottom therefore moves by 368 and 54.
  for (const RePosEntry& e : p.mRePosEntries)
  {
    const IRECT was = base[std::size_t(e.mControlIdx)].rect;
    const IRECT now = Control(e.mControlIdx)->GetRECT();
    IRECT want;
    if (e.mIsRect)
      want = IRECT(e.mRect.L + (e.mAnchorL ? dX : 0.f), e.mRect.T + (e.mAnchorT ? dY : 0.f),
                   e.mRect.R + (e.mAnchorR ? dX : 0.f), e.mRect.B + (e.mAnchorB ? dY : 0.f));
    else
      want = was.GetTranslated(e.mAnchorRight ? dX : 0.f, e.mAnchorBottom ? dY : 0.f);
    EXPECT_EQ(now, want) << "control " << e.mControlIdx;
    moved[std::size_t(e.mControlIdx)] = true;
  }
  // Meter and graph controls follow fixed stretching rules instead of entries, so they are left
  // out of the unchanged check; slots holding -1 are skipped.
  for (int idx : p.mMeterControls)
    if (idx >= 0) moved[std::size_t(idx)] = true;
  for (int idx : {p.mGraphPanelIdx, p.mGraphControlIdx})
    if (idx >= 0) moved[std::size_t(idx)] = true;
  moved.back() = true; // the corner resizer follows the window's corner
  // Any control without an entry or a fixed rule must keep its base rectangle exactly.
  for (int i = 0; i < g->NControls(); ++i)
  {
    if (!moved[std::size_t(i)])
    {
      EXPECT_EQ(Control(i)->GetRECT(), base[std::size_t(i)].rect) << "control " << i;
    }
  }
  // The resizer's right edge follows the window's right edge out to 1200.
  EXPECT_EQ(Control(g->NControls() - 1)->GetRECT().R, 1200.f);
}

TEST_F(EditorLayout, InstanceReleasedWithItsEditorOpen)
{
  ASSERT_NE(OpenEditor(), nullptr);
  ReleaseInstance(); // the controls go with the instance; nothing reads freed memory
  // Getting through the release and the fixture's teardown is the whole check; SUCCEED only
  // records that this point was reached.
  SUCCEED();
}

TEST_F(EditorLayout, CornerDragLaysOutForTheDraggedSizeAtOnce)
{
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  g->OnMouseDown(828, 442, IMouseMod());
  // A drag of 172 by 58 from the corner lands at 1000 by 500, and the release stores that as the
  // editor size.
  g->OnMouseDrag(1000, 500, 172, 58, IMouseMod());
  g->OnMouseUp(1000, 500, IMouseMod());
  EXPECT_EQ(Plug().mGUIWidth, 1000);
  EXPECT_EQ(Plug().mGUIHeight, 500);
  EXPECT_EQ(Control(62)->GetRECT(), IRECT(0, 0, 1000, 48));
  EXPECT_EQ(Control(66)->GetRECT(), IRECT(0, 482, 1000, 500));
}

TEST_F(EditorLayout, CompactAndBackKeepsTheWidthAfterADrag)
{
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  // A drag leaves the resizer in its size mode.
  g->OnMouseDown(828, 442, IMouseMod());
  g->OnMouseDrag(1200, 446, 372, 4, IMouseMod());
  g->OnMouseUp(1200, 446, IMouseMod());
  ASSERT_EQ(Plug().mGUIWidth, 1200);

  SetParamAndIdle(kGUILayout, 0, 3);
  EXPECT_EQ(g->Width(), 304);
  // Compact mode narrows the window but keeps the stored width at 1200, so switching back restores
  // the dragged width.
  EXPECT_EQ(Plug().mGUIWidth, 1200);
  SetParamAndIdle(kGUILayout, 1, 3);
  EXPECT_EQ(g->Width(), 1200);
  EXPECT_EQ(Control(62)->GetRECT(), IRECT(0, 0, 1200, 48));
}

// The idle ticks between a drag's motions serve the resize each motion asks for; the mode the press
// chose (size, or scale with Ctrl) holds until the release.
TEST_F(EditorLayout, CornerDragKeepsItsModeThroughIdleTicks)
{
  for (const bool ctrl : {false, true})
  {
    SCOPED_TRACE(ctrl ? "Ctrl drag" : "plain drag");
    IGraphics* g = OpenEditor();
    ASSERT_NE(g, nullptr);
    const IMouseMod mod(true, false, false, ctrl);
    g->OnMouseDown(828, 442, mod);
    // The pointer in pixels; the window hands it on in the coordinates of its current scale.
    for (const auto& [x, y] : {std::pair{880.f, 450.f}, {940.f, 475.f}, {1000.f, 500.f}})
    {
      // In scale mode the draw scale grows during the drag, so each motion is divided by the
      // current scale; that way the same pixel position reaches the window whatever scale it has
      // reached.
      g->OnMouseDrag(x / g->GetDrawScale(), y / g->GetDrawScale(), 0, 0, mod);
      // Two idle ticks after each motion serve the resize that motion asked for before the next
      // motion arrives.
      Host().Idle(2);
    }
    g->OnMouseUp(1000 / g->GetDrawScale(), 500 / g->GetDrawScale(), mod);
    Host().Idle(2);
    if (ctrl)
    {
      // A Ctrl drag keeps the logical size at 832 by 446 and scales it instead: 1000 / 832 ≈ 1.20.
      EXPECT_EQ(Plug().mGUIWidth, 832);
      EXPECT_EQ(Plug().mGUIHeight, 446);
      EXPECT_NEAR(Plug().mGUIScale, 1000.0 / 832.0, 0.01);
      EXPECT_EQ(g->GetDrawScale(), float(Plug().mGUIScale.load()));
    }
    else
    {
      EXPECT_EQ(Plug().mGUIWidth, 1000);
      EXPECT_EQ(Plug().mGUIHeight, 500);
      EXPECT_EQ(Plug().mGUIScale, 1.0);
      EXPECT_EQ(g->GetDrawScale(), 1.f);
    }
    CloseEditor();
    // Restores the base size and scale, so the Ctrl pass starts from the same state as the plain
    // pass.
    SetParamAndIdle(kGUIWidth, 832);
    SetParamAndIdle(kGUIHeight, 446);
    SetParamAndIdle(kGUIScale, 1.0);
  }
}
