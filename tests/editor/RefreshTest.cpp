/*
 * Drives Orvalen3's editor refresh against RefreshFixture's hand-built controls and checks readout
 * text, units, captions, visibility, colours, lamps and meters. Expected strings are built with
 * the same ReadoutText family from the engine's own values, so the tests check which value reaches
 * which control. A refresh requested off the editor thread only sets a due flag, and host->Idle
 * applies it later. A held mProcessLock makes the refresh skip its work and mark itself due.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "editor/AlertLamp.h"
#include "editor/ReadoutText.h"
#include "editor/RefreshFixture.h"
#include "engine/LoudnessLevels.h"

namespace
{
// Calls every refresh entry point once, so a test can cover them all in a state where none may
// touch controls.
void RunAll(Orvalen3& plug)
{
  plug.RefreshEditor();
  plug.UpdateGraphSettings();
  plug.UpdateReadouts(true);
  plug.UpdateMeterControls();
  plug.MarkGraphDirty();
  plug.ResetGraphView();
}
} // namespace

TEST_F(RefreshTest, NothingHappensWithoutAnEditorOrBeforeTheControlsExist)
{
  Play(0.5, -20.0);
  // No window exists yet, so each call must return without a UI.
  RunAll(*plug); // never opened

  OpenEditor();
  // The controls exist but the flags say they do not. The empty texts and the untouched meter
  // below show the refresh wrote nothing.
  plug->mControlsCreated = false;
  plug->mLayoutDone = false;
  RunAll(*plug);
  EXPECT_EQ(Text(Readout(kReadoutIL).mCaption), "");
  EXPECT_EQ(Text(Readout(kReadoutSL).mValue), "");
  EXPECT_DOUBLE_EQ(Meter(2).mValue, -144.1);

  plug->CloseWindow();
  plug->mControlsCreated = true;
  plug->mLayoutDone = true;
  // Both flags are true again, so only the closed window keeps the calls away from the old
  // indices.
  RunAll(*plug); // stale indices of a closed window are not followed
}

TEST_F(RefreshTest, ReadoutsBeforeAndDuringMeasurement)
{
  OpenEditor();
  SetUI(kRefOffset, -23.0);
  SetUI(kLRange_mode, 0);
  SetUI(kTruePeak_mode, 1);
  // With true the time readout advances. The call with false further down leaves it where it was.
  plug->UpdateReadouts(true);
  EXPECT_EQ(Text(Readout(kReadoutIL).mValue), "---");
  EXPECT_EQ(Text(Readout(kReadoutSL).mValue), "-120.3"); // silence reads -143.3, relative to -23
  EXPECT_EQ(Text(Readout(kReadoutSL).mSubValue), "-120.3 Max");
  EXPECT_EQ(Text(Readout(kReadoutML).mValue), "-120.3");
  // Before any measurement, both LRA and its first extra show "---".
  EXPECT_EQ(Text(Readout(kReadoutRange).mValue), "---");
  EXPECT_EQ(Text(Readout(kReadoutRange).mExtra1), "---");
  EXPECT_EQ(Text(Readout(kReadoutTruePeak).mValue), "-inf");
  // The peak counter starts at " 0".
  EXPECT_EQ(Text(Readout(kReadoutTruePeak).mExtra1), " 0");
  EXPECT_EQ(Text(Readout(kReadoutTime).mValue), " 00:00:00.0");

  Play(5.0, -20.0);
  const LoudnessEngine& e = *plug->mEngine;
  plug->UpdateReadouts(false); // the time stays while nothing is measured
  EXPECT_EQ(Text(Readout(kReadoutTime).mValue), " 00:00:00.0");
  plug->UpdateReadouts(true);
  EXPECT_EQ(Text(Readout(kReadoutTime).mValue), " 00:00:05.0");
  EXPECT_TRUE(e.HasIntegratedData());
  // Loudness readouts are formatted against the -23 reference, while the peaks below and PSR use
  // 0.
  EXPECT_EQ(Text(Readout(kReadoutIL).mValue), ReadoutText(e.GetIntegratedLoudness(true), -23.0, -143.9, true, nullptr, 1));
  EXPECT_EQ(Text(Readout(kReadoutSL).mValue), ReadoutText(e.GetShortTerm(), -23.0, -143.9, true, nullptr, 1));
  EXPECT_EQ(Text(Readout(kReadoutML).mSubValue), MaxReadoutText(e.GetMomentaryMax(), -23.0));
  // Peaks are not relative to the reference offset.
  EXPECT_EQ(Text(Readout(kReadoutTruePeak).mValue), ReadoutText(e.GetTruePeakMax(true), 0.0, -143.9, true, nullptr, 1));
  // PSR is rounded with Round1 before it is formatted, with the unit "PSR".
  EXPECT_EQ(Text(Readout(kReadoutRange).mSubValue), ReadoutText(Round1(e.mPSR), 0.0, -143.9, true, "PSR", 1));

  SetUI(kLRange_mode, 1);
  plug->UpdateReadouts(true);
  // The range readout changes source with kLRange_mode: mode 1 shows PLR, and mode 2 puts the PSR
  // minimum in the sub-value with the unit "Min".
  EXPECT_EQ(Text(Readout(kReadoutRange).mValue), ReadoutText(Round1(e.mPLR - 0.691), 0.0, -143.9, true, nullptr, 1));
  SetUI(kLRange_mode, 2);
  plug->UpdateReadouts(true);
  EXPECT_EQ(Text(Readout(kReadoutRange).mSubValue), ReadoutText(Round1(e.mPSRMin), 0.0, -143.9, true, "Min", 1));
}

TEST_F(RefreshTest, DialGatingCaptionsUnitsAndPercentage)
{
  OpenEditor();
  SetUI(kLRange_mode, 0);
  SetUI(kUnitMode, 1);
  SetUI(kGate_mode, 3);
  const auto& il = Readout(kReadoutIL);
  const auto& ml = Readout(kReadoutML);
  // UnitMode 1 with Dial gating (gate mode 3) and no offset gives IL and SL the unit "LKFS". The
  // captions gain "DIAL", and ML turns into a percentage.
  EXPECT_EQ(Text(il.mCaption), "IL DIAL");
  EXPECT_EQ(Text(il.mUnit), "LKFS");
  EXPECT_EQ(Text(Readout(kReadoutSL).mUnit), "LKFS");
  EXPECT_EQ(Text(ml.mCaption), "DIAL Percent.");
  EXPECT_EQ(Text(ml.mUnit), "%");
  EXPECT_EQ(Text(Readout(kReadoutRange).mCaption), "LRA DIAL");
  EXPECT_EQ(Text(Readout(kReadoutRange).mUnit), "LK");
  EXPECT_FALSE(Control(il.mSubValue)->IsHidden());
  EXPECT_FALSE(Control(il.mHighlight)->IsHidden());
  // In Dial gating the IL sub-value and highlight show and the ML sub-value hides. Gate mode 1
  // reverses all three further down.
  EXPECT_TRUE(Control(ml.mSubValue)->IsHidden());

  Play(3.0, -20.0);
  plug->UpdateReadouts(true);
  // A steady tone holds no dialogue: no dialogue-gated loudness, so no percentage either.
  EXPECT_EQ(Text(ml.mValue), "---");
  EXPECT_EQ(Text(il.mValue), "---");
  // The IL sub-value falls back to the program integrated loudness, formatted against 0 with the
  // unit "IL".
  EXPECT_EQ(Text(il.mSubValue), ReadoutText(plug->mEngine->GetProgramIntegratedLoudness(), 0.0, -143.9, true, "IL", 1));
  EXPECT_EQ(Text(ml.mSubValue), ""); // the maximum is not written in Dial gating

  SetUI(kRefOffset, -23.0);
  // With a -23 offset under Dial gating the unit becomes "LK", whereas gate mode 1 gives "LU".
  EXPECT_EQ(Text(il.mUnit), "LK");
  SetUI(kGate_mode, 1);
  EXPECT_EQ(Text(il.mCaption), "Integrated IL");
  EXPECT_EQ(Text(il.mUnit), "LU");
  EXPECT_TRUE(Control(il.mSubValue)->IsHidden());
  EXPECT_TRUE(Control(il.mHighlight)->IsHidden());
  EXPECT_FALSE(Control(ml.mSubValue)->IsHidden());
}

TEST_F(RefreshTest, UnitsFollowUnitModeOffsetAndPeakMode)
{
  OpenEditor();
  struct Case
  {
    int unitMode;
    double offset;
    int peakMode;
    const char* loudness;
    const char* word;
    const char* peak;
  };
  // Unit mode 0 gives dBFS and dB. Mode 1 gives LUFS with no offset and LU with one. Mode 2 gives
  // LK even with an offset. The peak unit depends only on peakMode: dBTP for 1, dBFS for 0.
  const Case cases[] = {
    {0, 0.0, 0, "dBFS", "dB", "dBFS"},
    {1, 0.0, 1, "LUFS", "LU", "dBTP"},
    {1, -23.0, 1, "LU", "LU", "dBTP"},
    {2, 4.0, 0, "LK", "LK", "dBFS"},
  };
  for (const Case& c : cases)
  {
    // Each row sets all three parameters in the same order, so a row never inherits a setting from
    // the row before.
    SetUI(kUnitMode, c.unitMode);
    SetUI(kRefOffset, c.offset);
    SetUI(kTruePeak_mode, c.peakMode);
    EXPECT_EQ(Text(Readout(kReadoutIL).mUnit), c.loudness);
    EXPECT_EQ(Text(Readout(kReadoutML).mUnit), c.loudness);
    EXPECT_EQ(Text(plug->mPreGainTextIdx), c.word);
    EXPECT_EQ(Text(plug->mTargetTextIdx), c.word);
    EXPECT_EQ(Text(plug->mCeilingTextIdx), c.peak);
    EXPECT_EQ(Text(Readout(kReadoutTruePeak).mUnit), c.peak);
    EXPECT_EQ(Text(Readout(kReadoutTruePeak).mCaption), c.peakMode ? "TruePeak Max" : "Peak Max");
    // The meter scale takes the same loudness unit and offset as the readouts.
    auto& scale = dynamic_cast<IMeterScaleControl&>(*Control(plug->mMeterControls[1]));
    EXPECT_STREQ(scale.mUnit.Get(), c.loudness);
    EXPECT_DOUBLE_EQ(scale.mRefOffset, c.offset);
  }
}

TEST_F(RefreshTest, RangeModeSwitchesExtrasAndCaptions)
{
  OpenEditor();
  const auto& range = Readout(kReadoutRange);
  const char* captions[] = {"LRA", "PLR", "PSR"};
  for (int mode = 0; mode < 3; ++mode)
  {
    SetUI(kLRange_mode, mode);
    EXPECT_EQ(Text(range.mCaption), captions[mode]);
    // Both range extras show only in LRA mode 0.
    EXPECT_EQ(Control(range.mExtra1)->IsHidden(), mode != 0);
    EXPECT_EQ(Control(range.mExtra2)->IsHidden(), mode != 0);
    EXPECT_STREQ(dynamic_cast<IDynaMeterControl&>(*Control(plug->mMeterControls[4])).mCaption.Get(), captions[mode]);
  }
}

TEST_F(RefreshTest, ShowsTheViewOfSetupDisplayModeAndPage)
{
  OpenEditor();
  struct Case
  {
    int setup, displayMode, page;
  };
  // Rows include a page change while Setup is off and switches of Setup in both directions with
  // different display modes.
  const Case cases[] = {{0, 0, 0}, {0, 1, 3}, {1, 1, 0}, {1, 0, 6}, {1, 1, 4}, {0, 1, 6}};
  for (const Case& c : cases)
  {
    SetUI(kSetupPage, c.page);
    SetUI(kDisplayMode, c.displayMode);
    SetUI(kSetup, c.setup);
    auto shown = [&](const std::vector<int>& group) {
      for (int idx : group)
        if (Control(idx)->IsHidden())
          return false;
      return true;
    };
    auto hidden = [&](const std::vector<int>& group) {
      for (int idx : group)
        if (!Control(idx)->IsHidden())
          return false;
      return true;
    };
    // Meters show only with Setup off and display mode 0, and the graph only with Setup off and
    // mode 1. Setup shows the selector and just the chosen page.
    const bool meters = !c.setup && c.displayMode == 0;
    const bool graph = !c.setup && c.displayMode == 1;
    EXPECT_TRUE(meters ? shown(plug->mMeterGroup) : hidden(plug->mMeterGroup));
    EXPECT_TRUE(graph ? shown(plug->mGraphGroup) : hidden(plug->mGraphGroup));
    EXPECT_EQ(Control(plug->mPageSelectorIdx)->IsHidden(), !c.setup);
    for (int p = 0; p < 7; ++p)
      EXPECT_TRUE(c.setup && p == c.page ? shown(plug->mSetupPageGroups[p]) : hidden(plug->mSetupPageGroups[p]))
        << "page " << p << " setup " << c.setup;
  }
}

TEST_F(RefreshTest, ReadoutColoursComeFromTheirSettings)
{
  OpenEditor();
  // Colours are 0xRRGGBB parameter values that become opaque IColor values: 0x102030 becomes (255,
  // 0x10, 0x20, 0x30).
  SetUI(kColor_BG_Readoutc, 0x102030);
  SetUI(kColor_BG_SLc, 0x405060);
  SetUI(kColor_Label_SLc, 0x708090);
  SetUI(kColor_Text_SLc, 0xA0B0C0);
  const auto& sl = Readout(kReadoutSL);
  auto fill = [&](int idx) { return dynamic_cast<IVPanelControlVT&>(*Control(idx)).mFillPattern.mColor; };
  EXPECT_EQ(fill(plug->mReadoutFrameIdx), IColor(255, 0x10, 0x20, 0x30));
  EXPECT_EQ(fill(sl.mPanel), IColor(255, 0x40, 0x50, 0x60));
  // The label colour also goes to the sub-value, and the text colour to the value and the first
  // extra.
  EXPECT_EQ(Control(sl.mCaption)->GetText().mFGColor, IColor(255, 0x70, 0x80, 0x90));
  EXPECT_EQ(Control(sl.mSubValue)->GetText().mFGColor, IColor(255, 0x70, 0x80, 0x90));
  EXPECT_EQ(Control(sl.mValue)->GetText().mFGColor, IColor(255, 0xA0, 0xB0, 0xC0));
  EXPECT_EQ(Control(sl.mExtra1)->GetText().mFGColor, IColor(255, 0xA0, 0xB0, 0xC0));
}

TEST_F(RefreshTest, PeakLampFollowsItsAlert)
{
  OpenEditor();
  const int led = Readout(kReadoutTruePeak).mLed;
  SetUI(kTruePeak_mode, 1);
  SetUI(kTP_Max_Mode, 0);
  plug->UpdateReadouts(true);
  // TP Max mode 0 leaves the peak lamp Off.
  EXPECT_DOUBLE_EQ(Control(led)->GetValue(), kLampOff);

  SetUI(kTP_Max_Mode, 2);
  SetUI(kTP_Max_Level, -10.0);
  plug->UpdateReadouts(true);
  // Mode 2 with a -10 level shows Within before any sound. A -3 dBFS tone then exceeds it, giving
  // Upper and a counter past " 0".
  EXPECT_DOUBLE_EQ(Control(led)->GetValue(), kLampWithin);
  Play(0.5, -3.0);
  plug->UpdateReadouts(true);
  EXPECT_DOUBLE_EQ(Control(led)->GetValue(), kLampUpper);
  EXPECT_NE(Text(Readout(kReadoutTruePeak).mExtra1), " 0");
  // No integrated loudness alert is on: its lamp stays dark.
  EXPECT_DOUBLE_EQ(Control(Readout(kReadoutIL).mLed)->GetValue(), kLampOff);
}

TEST_F(RefreshTest, MetersShowTheEngineReadings)
{
  OpenEditor();
  SetUI(kTruePeak_mode, 0);
  SetUI(kLRange_mode, 0);
  Play(2.0, -20.0);
  plug->UpdateMeterControls();
  const LoudnessEngine& e = *plug->mEngine;
  // Slot 2 shows short-term loudness with its maximum as the peak, and slot 3 shows momentary
  // loudness.
  EXPECT_DOUBLE_EQ(Meter(2).mValue, e.GetShortTerm());
  EXPECT_DOUBLE_EQ(Meter(2).mPeakValue, e.GetShortTermMax());
  EXPECT_DOUBLE_EQ(Meter(3).mValue, e.GetMomentary());
  EXPECT_EQ(Meter(2).mShowAltValue, 0);
  const PeakBallistics& b = e.mBallistics[0];
  IMeterControl& ch0 = Meter(6);
  // Channel meters show the rounded dB of the ballistics follower state and its maximum. For a -20
  // dBFS sine, that maximum lands within 0.11 dB of -20.
  EXPECT_DOUBLE_EQ(ch0.mValue, Round1(AmplitudeDb(b.followerState)));
  EXPECT_DOUBLE_EQ(ch0.mAltValue, e.GetChannelMeterDb(0));
  EXPECT_DOUBLE_EQ(ch0.mPeakValue, Round1(AmplitudeDb(b.followerMaximum)));
  EXPECT_NEAR(ch0.mPeakValue, -20.0, 0.11);
  // Slot 11 is the sixth channel meter, which gets no signal from the stereo input and reads
  // -144.0.
  IMeterControl& silent = Meter(6 + 5);
  EXPECT_DOUBLE_EQ(silent.mValue, -144.0);
  EXPECT_DOUBLE_EQ(silent.mPeakValue, -144.0);

  auto& dyna = dynamic_cast<IDynaMeterControl&>(*Control(plug->mMeterControls[4]));
  EXPECT_TRUE(dyna.mActive);
  EXPECT_EQ(dyna.mMode, 0);
  SetUI(kLRange_mode, 1);
  SetUI(kPLR_Min_Level, 9.0);
  plug->UpdateMeterControls();
  EXPECT_EQ(dyna.mMode, 1);
  // In PLR mode the dynamics meter takes its low value, alert level and centre from PLR,
  // kPLR_Min_Level and the short-term maximum.
  EXPECT_DOUBLE_EQ(dyna.mLow, Round1(e.mPLR - 0.691));
  EXPECT_DOUBLE_EQ(dyna.mAlertLevel, 9.0);
  EXPECT_DOUBLE_EQ(dyna.mCentre, e.GetShortTermMax());

  // The channel's alert box lights only strictly above the Peak Max level.
  const double held = Round1(AmplitudeDb(b.heldMaximum));
  // With the level equal to the rounded held maximum the box stays dark, and 0.1 below it lights.
  SetUI(kPeak_Max_Mode, 1);
  SetUI(kPeak_Max_Level, held);
  plug->UpdateMeterControls();
  EXPECT_DOUBLE_EQ(ch0.mAlert, 0.0);
  SetUI(kPeak_Max_Level, held - 0.1);
  plug->UpdateMeterControls();
  EXPECT_DOUBLE_EQ(ch0.mAlert, 1.0);
  // In true-peak mode the boxes follow the TP Max alert instead.
  SetUI(kTP_Max_Mode, 0);
  SetUI(kTruePeak_mode, 1);
  plug->UpdateMeterControls();
  EXPECT_DOUBLE_EQ(ch0.mAlert, 0.0);
}

TEST_F(RefreshTest, ABusyProcessLockPostponesTheRefresh)
{
  OpenEditor();
  std::atomic<bool> held{false}, release{false};
  std::thread audio([&] {
    // The thread holds mProcessLock until release is set. The main thread waits for held so the
    // refresh surely meets a taken lock.
    std::lock_guard<WDL_Mutex> lock(plug->mProcessLock);
    held = true;
    while (!release)
      std::this_thread::yield();
  });
  while (!held)
    std::this_thread::yield();
  plug->mReadoutsDue = false;
  // UpdateReadouts does not wait for the lock. It leaves the text empty and sets mReadoutsDue, and
  // UpdateMeterControls likewise sets mGraphDue.
  plug->UpdateReadouts(true);
  EXPECT_EQ(Text(Readout(kReadoutSL).mValue), "");
  EXPECT_TRUE(plug->mReadoutsDue);
  plug->UpdateMeterControls();
  EXPECT_TRUE(plug->mGraphDue);
  release = true;
  audio.join();
  // Once the lock is free the same call fills SL, here with the silence reading -143.3 since
  // nothing was played.
  plug->UpdateReadouts(true);
  EXPECT_EQ(Text(Readout(kReadoutSL).mValue), "-143.3");
}

TEST_F(RefreshTest, ARefreshAskedForOnAnotherThreadWaitsForTheIdleTick)
{
  OpenEditor();
  // Called off the editor thread, RefreshEditor only sets mRefreshEditorDue. The captions appear
  // when Idle runs.
  std::thread([&] { plug->RefreshEditor(); }).join();
  EXPECT_EQ(Text(Readout(kReadoutIL).mCaption), "");
  EXPECT_TRUE(plug->mRefreshEditorDue);
  host->Idle();
  EXPECT_EQ(Text(Readout(kReadoutIL).mCaption), "Integrated IL");
}

// A restore on one of the host's other threads switches tooltips at the editor's next tick.
TEST_F(RefreshTest, TooltipsSwitchedOnAnotherThreadWaitForTheIdleTick)
{
  OpenEditor();
  ASSERT_TRUE(plug->GetUI()->TooltipsEnabled());
  std::thread([&] {
    plug->GetParam(kTooltips)->Set(0);
    plug->OnParamChange(kTooltips, kPresetRecall, 0);
  }).join();
  // The tooltip state is unchanged until host->Idle applies the switch.
  EXPECT_TRUE(plug->GetUI()->TooltipsEnabled());
  host->Idle();
  EXPECT_FALSE(plug->GetUI()->TooltipsEnabled());
}

TEST_F(RefreshTest, TimeCodeShowsTheHostPosition)
{
  OpenEditor();
  SetUI(kTimerMode, 1);
  host->Transport().mTransportIsRunning = true;
  // 3725 seconds at 48000 frames per second is 1:02:05, so the text must begin " 01:02:05." while
  // the tenth digit is only bounded below.
  host->Transport().mSamplePos = 48000.0 * 3725.0; // 1:02:05
  Play(0.5, -20.0);
  plug->UpdateReadouts(true);
  const std::string text = Text(Readout(kReadoutTime).mValue);
  EXPECT_EQ(text.substr(0, 10), " 01:02:05.") << text;
  EXPECT_GE(text.back(), '3');
}

TEST_F(RefreshTest, ElapsedTimeTenthsDoNotLoseATenthToRounding)
{
  OpenEditor();
  Play(0.3, -20.0); // 0.3 s is 0.29999... in binary
  plug->UpdateReadouts(true);
  // Play rounds up to 30 whole 480-frame blocks, or 14400 frames, and the readout must show .3,
  // not .2.
  EXPECT_EQ(Text(Readout(kReadoutTime).mValue), " 00:00:00.3");
}
