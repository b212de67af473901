// The refresh on the editor the layout builds: views, graph settings and readouts by their indices.
#include <gtest/gtest.h>

#include <thread>

#include "controls/IGraphControl.h"
#include "controls/IVTextControlVT.h"
#include "editor/EditorFixture.h"

class RefreshLayoutTest : public EditorFixture
{
protected:
  IGraphControl& Graph() { return *ControlAs<IGraphControl>(Plug().mGraphControlIdx); }
  bool AllHidden(const std::vector<int>& group, bool hidden)
  {
    for (int idx : group)
      if (Control(idx)->IsHidden() != hidden)
        return false;
    // An empty group returns false, so a test cannot pass on a group the layout never filled.
    return !group.empty();
  }
  std::string Text(int idx) { return ControlAs<ITextControl>(idx)->GetStr(); }
};

TEST_F(RefreshLayoutTest, TheSettingsPickTheView)
{
  ASSERT_NE(OpenEditor(), nullptr);
  Orvalen3& p = Plug();
  // Setup off with display mode 0 shows the meters and hides the graph, and display mode 1 swaps
  // them.
  SetParamFromUI(kDisplayMode, 0);
  SetParamFromUI(kSetup, 0);
  EXPECT_TRUE(AllHidden(p.mMeterGroup, false));
  EXPECT_TRUE(AllHidden(p.mGraphGroup, true));
  SetParamFromUI(kDisplayMode, 1);
  EXPECT_TRUE(AllHidden(p.mMeterGroup, true));
  EXPECT_TRUE(AllHidden(p.mGraphGroup, false));
  // The page is chosen before Setup turns on, so the setup view appears with page 2 alone shown.
  SetParamFromUI(kSetupPage, 2);
  SetParamFromUI(kSetup, 1);
  EXPECT_TRUE(AllHidden(p.mGraphGroup, true));
  EXPECT_FALSE(Control(p.mPageSelectorIdx)->IsHidden());
  for (int page = 0; page < 7; ++page)
    EXPECT_TRUE(AllHidden(p.mSetupPageGroups[page], page != 2)) << page;
  SetParamFromUI(kSetup, 0);
  EXPECT_TRUE(AllHidden(p.mGraphGroup, false));
  EXPECT_TRUE(Control(p.mPageSelectorIdx)->IsHidden());
}

TEST_F(RefreshLayoutTest, GraphTakesItsSwitchesListsAndStyle)
{
  // These are set before OpenEditor, so the checks below test what the graph takes when it is
  // created, not a later change.
  Host().SetParam(kGraph_SL, 1);
  Host().SetParam(kGraph_PSR, 1);
  Host().SetParam(kDistributionDisplayMode, 3);
  Host().SetParam(kUnitMode, 1);
  ASSERT_NE(OpenEditor(), nullptr);
  IGraphControl& graph = Graph();
  EXPECT_EQ(graph.mRecords, &Plug().mLogRecords);
  EXPECT_EQ(graph.mStoredRecords, &Plug().mStoredLogRecords);
  EXPECT_EQ(graph.mShowSL, 1);
  EXPECT_EQ(graph.mShowPSR, 1);
  EXPECT_EQ(graph.mShowIL, Plug().mGraphIL.load());
  EXPECT_EQ(graph.mDistributionMode, 3);
  // UnitMode 1 with no offset reads LUFS, and the -23 offset set below turns it to LU.
  EXPECT_STREQ(graph.mUnit.Get(), "LUFS");

  SetParamFromUI(kGraph_SL, 0);
  EXPECT_EQ(graph.mShowSL, 0);
  SetParamFromUI(kRefOffset, -23.0);
  EXPECT_STREQ(graph.mUnit.Get(), "LU");
  EXPECT_DOUBLE_EQ(graph.mRefOffset, -23.0);
  SetParamFromUI(kPLR_Min_Level, 7.0);
  EXPECT_DOUBLE_EQ(graph.mPlrMin, 7.0);
}

TEST_F(RefreshLayoutTest, GraphSettingsFromAnotherThreadWaitForTheIdleTick)
{
  ASSERT_NE(OpenEditor(), nullptr);
  IGraphControl& graph = Graph();
  const int before = graph.mShowML;
  // The change is made and joined on another thread. The graph keeps its old switch until Idle
  // runs, where the update is applied.
  std::thread([&] { Host().SetParam(kGraph_ML, before ? 0 : 1); }).join();
  EXPECT_EQ(graph.mShowML, before);
  Host().Idle();
  EXPECT_EQ(graph.mShowML, before ? 0 : 1);
}

TEST_F(RefreshLayoutTest, MeasurementResetForgetsTheGraphView)
{
  ASSERT_NE(OpenEditor(), nullptr);
  IGraphControl& graph = Graph();
  // Hand-set values standing in for a frozen, scrolled and hovered graph view.
  graph.mFrozenCount = 40;
  graph.mViewEnd = 30;
  graph.mHover = true;
  Plug().ResetMeasurement();
  // The reset is checked only after Idle, which is when the graph view is cleared.
  Host().Idle();
  EXPECT_EQ(graph.mFrozenCount, 0);
  EXPECT_EQ(graph.mViewEnd, 0);
  EXPECT_FALSE(graph.mHover);
}

TEST_F(RefreshLayoutTest, IdleRefreshFillsTheLaidOutReadouts)
{
  Host().SetParam(kGate_mode, 2); // silence never passes the gate
  ASSERT_NE(OpenEditor(), nullptr);
  std::vector<std::vector<double>> in(2, std::vector<double>(4800, 0.0)), out;
  // Ten 4800-frame blocks of zeros, which the time readout below shows as one second.
  for (int i = 0; i < 10; ++i)
    Host().Process(in, out);
  Host().Idle();
  const auto& r = Plug().mReadouts;
  EXPECT_EQ(Text(r[kReadoutIL].mValue), "---");
  // Silence reads -143.3 on the short-term readout, while the gated integrated readout has no data
  // and shows "---".
  EXPECT_EQ(Text(r[kReadoutSL].mValue), "-143.3");
  EXPECT_EQ(Text(r[kReadoutTime].mValue), " 00:00:01.0");
  EXPECT_EQ(Text(r[kReadoutTruePeak].mValue), "-inf");
}
