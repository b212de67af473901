/*
 * Drives Orvalen3's parameter-change handler through the audio-path fixture and checks what each
 * change sets off: engine re-initialisation, clearing of the live log, readout and graph refresh,
 * editor resize requests, match gain, alert groups and limiter latency. SetUI, host.SetParam,
 * Recall and the notify helpers deliver changes from different sources, and the tests show how the
 * handler treats each one differently. Cases run in order on one instance, so a loop's later cases
 * see the settings its earlier ones left.
 */
#include <gtest/gtest.h>

#include "AudioPathFixture.h"

class ParamChangeTest : public AudioPathTest
{
protected:
  void SetUp() override
  {
    Start();
    // Both refresh flags start cleared, so a true seen later can only come from the test's own
    // changes.
    plug.mReadoutsDue = plug.mGraphDue = false;
  }

  // A restore hands each stored value to the handler with source kPresetRecall.
  void Recall(int idx, double value)
  {
    // The value is stored on the parameter first and the handler is then told the source is
    // kPresetRecall; the tests below show that a recalled reset or match switch keeps its value
    // but acts on nothing.
    plug.GetParam(idx)->Set(value);
    plug.OnParamChange(idx, kPresetRecall, 0);
  }

  void UseBs1770()
  {
    // Weighting mode 1, gating mode 2 and a 400 ms momentary window, the settings the level checks
    // below rely on.
    SetUI(kWFilterMode, 1);
    SetUI(kGate_mode, 2);
    SetUI(kML_IntWindow, 400);
  }
};

TEST_F(ParamChangeTest, HostChangesOfEditorOnlyParametersAreIgnored)
{
  // Each editor-only parameter is moved from the host side; the width mirror, the resize request
  // and even the readout refresh must stay untouched.
  for (int idx : {kGUIScale, kGUIWidth, kGUIHeight, kTooltips, kOnlineUpdateCheck})
  {
    const double before = plug.GetParam(idx)->Value();
    // Picks whichever end of the range the value is not at, so the host change is always a real
    // change.
    const double other = before == plug.GetParam(idx)->GetMin() ? plug.GetParam(idx)->GetMax() : plug.GetParam(idx)->GetMin();
    host.SetParam(idx, other);
    EXPECT_FALSE(plug.mReadoutsDue) << idx; // not even the tail
    EXPECT_FALSE(plug.mEditorResizePending) << idx;
  }
  EXPECT_EQ(plug.mGUIWidth, 832);
  // The same parameter from SetUI is taken: it updates the mirror, asks for a resize and schedules
  // the readouts.
  SetUI(kGUIWidth, 1000);
  EXPECT_EQ(plug.mGUIWidth, 1000);
  EXPECT_TRUE(plug.mEditorResizePending);
  EXPECT_TRUE(plug.mReadoutsDue);
}

TEST_F(ParamChangeTest, UnknownSourcesDoNothing)
{
  plug.GetParam(kPlay)->Set(0);
  // kDelegate and an out-of-range source both leave the mirror at 1 even though the parameter now
  // holds 0.
  plug.OnParamChange(kPlay, kDelegate, 0);
  plug.OnParamChange(kPlay, static_cast<EParamSource>(-1), 0);
  EXPECT_EQ(plug.mPlay, 1);
  EXPECT_FALSE(plug.mReadoutsDue);
}

TEST_F(ParamChangeTest, EditorSizeRequestsOnlyOnChange)
{
  // 832 is already the width, so an unchanged value asks for no resize, while a layout change to 0
  // does.
  SetUI(kGUIWidth, 832);
  EXPECT_FALSE(plug.mEditorResizePending);
  SetUI(kGUILayout, 0);
  EXPECT_TRUE(plug.mEditorResizePending);
  EXPECT_EQ(plug.mGUILayout, 0);
}

// Which changes re-initialise the engine, which reset the measurement, which only run the tail.
TEST_F(ParamChangeTest, DispatchReinitialisesResetsOrOnlyRunsTheTail)
{
  struct Case
  {
    int idx;
    double value;
    bool reinit; // the engine starts anew
    bool reset;  // the live log is cleared
  };
  // Channel config and timer mode both rebuild and clear the log; target, offset, pre-gain and
  // output settings only refresh the readouts and graph.
  for (const Case c : {Case{kSL_IntWindow, 2000, true, false}, Case{kML_IntWindow, 500, true, false},
                       Case{kWFilterMode, 2, true, false}, Case{kGate_mode, 1, true, false},
                       Case{kMeasurementMode, 2, true, false}, Case{kChannelConfig, 3, true, true},
                       Case{kTimerMode, 1, true, true}, Case{kLoudness_Target, -16, false, false},
                       Case{kRefOffset, -10, false, false}, Case{kPreGain, 3, false, false},
                       Case{kOut_IL, 5, false, false}})
  {
    // Half a second of audio before each change gives the log records and the engine data, so a
    // rebuild or a reset shows up as their loss.
    Play(0.5);
    const long long records = plug.LiveLogSize();
    ASSERT_GT(records, 0);
    ASSERT_TRUE(plug.mEngine->HasIntegratedData() || plug.mGateMode == 3);
    plug.mReadoutsDue = plug.mGraphDue = false;
    SetUI(c.idx, c.value);
    // A rebuilt engine has no momentary data yet, so its absence right after the change marks a
    // re-initialisation.
    EXPECT_EQ(!plug.mEngine->mMomentary.mHasData, c.reinit) << c.idx;
    EXPECT_EQ(plug.LiveLogSize() == 0, c.reset) << c.idx;
    EXPECT_TRUE(plug.mReadoutsDue && plug.mGraphDue) << c.idx;
  }
  EXPECT_EQ(plug.mSLIntWindow, 2000.0);
  EXPECT_EQ(plug.mMeasurementMode, 2);
  EXPECT_EQ(plug.mPreGain, 3.0);
}

// Hosts send values they already sent (Ardour sends every value in its first block after loading
// a project): none of them restarts the measurement, clears the log or rebuilds the engine.
TEST_F(ParamChangeTest, HostResendingCurrentValuesChangesNothing)
{
  // Values away from their defaults first, so the resend below carries these and not the defaults.
  SetUI(kChannelConfig, 3);
  SetUI(kTimerMode, 1);
  SetUI(kEnableLimiter, 1);
  Play(0.5);
  const long long records = plug.LiveLogSize();
  const uint64_t generation = plug.mEngineGeneration;
  ASSERT_GT(records, 0);
  // Every parameter's current normalized value is sent back as a host would; none is a change, so
  // the log, the engine generation and the momentary data all survive.
  for (int idx = 0; idx < plug.NParams(); ++idx)
    host.SetParamNormalized(idx, plug.GetParam(idx)->GetNormalized());
  EXPECT_EQ(plug.LiveLogSize(), records);
  EXPECT_EQ(plug.mEngineGeneration, generation);
  EXPECT_TRUE(plug.mEngine->mMomentary.mHasData);
  // A new value still does.
  host.SetParam(kTimerMode, 2);
  // A timer mode that differs from the current one still clears the log.
  EXPECT_EQ(plug.LiveLogSize(), 0);
}

// Settings changed together (a restore, the offline host's settings) build the engine once, at
// the end, with all of them.
TEST_F(ParamChangeTest, ABatchRebuildsTheEngineOnceAtItsEnd)
{
  const LoudnessEngine* before = plug.mEngine.get();
  const uint64_t generation = plug.mEngineGeneration;
  {
    // Batches nest: the inner one ending builds nothing, and only the outermost end builds, once,
    // with the settings from both.
    Orvalen3::ReinitBatch batch(plug);
    UseBs1770();
    {
      Orvalen3::ReinitBatch inner(plug);
      SetUI(kSL_IntWindow, 2000);
    }
    EXPECT_EQ(plug.mEngine.get(), before);
  }
  const LoudnessEngine* after = plug.mEngine.get();
  EXPECT_NE(after, before);
  // The generation counts builds, so exactly one more.
  EXPECT_EQ(plug.mEngineGeneration, generation + 1);  // one build for the whole batch
  EXPECT_EQ(plug.mEngine->GatingMode(), 2);
  EXPECT_EQ(plug.mEngine->mMomentaryLengthMs, 400.0);
  EXPECT_EQ(plug.mEngine->mShortTermLengthMs, 2000.0);
  // A batch without a measurement setting builds nothing.
  {
    Orvalen3::ReinitBatch batch(plug);
    // The reference offset is not a measurement setting, so this batch ends with the same engine.
    SetUI(kRefOffset, -3);
  }
  EXPECT_EQ(plug.mEngine.get(), after);
}

TEST_F(ParamChangeTest, ResetSwitch)
{
  Play(0.5);
  SetUI(kMeterReset, 1);
  EXPECT_EQ(plug.LiveLogSize(), 0);
  Play(0.5);
  const long long records = plug.LiveLogSize();
  // The switch acts only on its change to 1: setting 1 again, then 0, leaves the log as it was.
  SetUI(kMeterReset, 1); // already 1
  SetUI(kMeterReset, 0);
  EXPECT_EQ(plug.LiveLogSize(), records);
  // A restore carrying the switch at 1 does not reset.
  Recall(kMeterReset, 1);
  // A recalled 1 is stored in the mirror but does not clear the log.
  EXPECT_EQ(plug.LiveLogSize(), records);
  EXPECT_EQ(plug.mMeterReset, 1);
}

TEST_F(ParamChangeTest, MatchWithoutDataChangesNothing)
{
  // With no data yet, none of the three match switches moves the pre-gain, either in the mirror or
  // on the host.
  SetUI(kMatch_IL, 1);
  SetUI(kMatch_SL, 1); // no short-term data: the gain must not jump to the top
  SetUI(kMatch_ML, 1);
  EXPECT_EQ(plug.mPreGain, 0.0);
  EXPECT_EQ(host.GetParam(kPreGain), 0.0);
  EXPECT_EQ(plug.mMatchSL, 1); // the switch keeps its value
}

TEST_F(ParamChangeTest, MatchMlInDialGatingChangesNothing)
{
  SetUI(kGate_mode, 3);
  Play(1.0, -18.4);
  // With gate mode 3 the momentary match leaves the pre-gain at 0 despite a second of audio.
  SetUI(kMatch_ML, 1);
  EXPECT_EQ(plug.mPreGain, 0.0);
}

TEST_F(ParamChangeTest, MatchSetsThePreGainOnceWhateverTheReferenceOffset)
{
  // Target -23 against a short-term max of -18.4 gives -23 - (-18.4) = -4.6 for every offset
  // tried, so the reference offset plays no part in the sum.
  for (double offset : {0.0, -23.0, 10.0})
  {
    // Pre-gain and switch go back to 0 each round, so the switch's move to 1 below is a real
    // change every time.
    SetUI(kPreGain, 0.0);
    SetUI(kMatch_SL, 0);
    SetUI(kRefOffset, offset);
    UseBs1770();
    SetUI(kLoudness_Target, -23.0);
    Play(3.5, -18.4, 4800);
    ASSERT_NEAR(plug.mEngine->GetShortTermMax(), -18.4, 1e-9);
    SetUI(kMatch_SL, 1);
    EXPECT_NEAR(plug.mPreGain, -4.6, 1e-9) << offset;
    EXPECT_NEAR(host.GetParam(kPreGain), -4.6, 1e-9);
    EXPECT_EQ(plug.LiveLogSize(), 0); // and the measurement starts again
  }
}

TEST_F(ParamChangeTest, MatchResultIsClampedToThePreGainRange)
{
  UseBs1770();
  // A target of 100 asks for far more gain than the range allows, so the match result stops at 60.
  SetUI(kLoudness_Target, 100.0);
  Play(1.0, -20.0);
  SetUI(kMatch_ML, 1);
  EXPECT_EQ(plug.mPreGain, 60.0);
}

TEST_F(ParamChangeTest, RestoredMatchSwitchDoesNotMatch)
{
  UseBs1770();
  Play(3.5, -18.4, 4800);
  const long long records = plug.LiveLogSize();
  // A restored match switch is kept but neither sets the gain nor restarts the measurement.
  Recall(kMatch_SL, 1);
  EXPECT_EQ(plug.mPreGain, 0.0);
  EXPECT_EQ(plug.LiveLogSize(), records);
  EXPECT_EQ(plug.mMatchSL, 1);
}

TEST_F(ParamChangeTest, AlertChangesReReadAndClearTheirGroup)
{
  // Thresholds are set so each of the four alerts trips on one second of louder audio.
  SetUI(kIL_Min_Mode, 1);
  SetUI(kIL_Min_Level, 0);
  SetUI(kIL_Max_Mode, 2);
  SetUI(kIL_Max_Level, -100);
  SetUI(kTP_Max_Level, -100);
  SetUI(kTP_Max_Mode, 1);
  SetUI(kPeak_Max_Level, -100);
  SetUI(kTruePeak_mode, 1);
  UseBs1770();
  Play(1.0, -10.0);
  ASSERT_TRUE(plug.mAlerts[kAlertILMin].Active());
  ASSERT_TRUE(plug.mAlerts[kAlertILMax].Active());
  ASSERT_TRUE(plug.mAlerts[kAlertTPMax].Active());
  ASSERT_TRUE(plug.mAlerts[kAlertPeakMax].Active());

  // Changing one IL level re-reads that level and clears both IL alerts, min included, while TP
  // max stays active; a TP mode change likewise clears only TP max.
  SetUI(kIL_Max_Level, -90);
  EXPECT_EQ(plug.mAlerts[kAlertILMax].level, -90.0);
  EXPECT_FALSE(plug.mAlerts[kAlertILMax].Active());
  EXPECT_FALSE(plug.mAlerts[kAlertILMin].Active());
  EXPECT_EQ(plug.mAlerts[kAlertILMin].Count(), 0);
  EXPECT_TRUE(plug.mAlerts[kAlertTPMax].Active());

  SetUI(kTP_Max_Mode, 2);
  EXPECT_EQ(plug.mAlerts[kAlertTPMax].mode, 2);
  EXPECT_FALSE(plug.mAlerts[kAlertTPMax].Active());
  EXPECT_TRUE(plug.mAlerts[kAlertPeakMax].Active());
}

TEST_F(ParamChangeTest, OnlineUpdateCheckKeepsItsValue)
{
  SetUI(kOnlineUpdateCheck, 0);
  EXPECT_EQ(plug.mOnlineUpdateCheck, 0);
  SetUI(kOnlineUpdateCheck, 1);
  EXPECT_EQ(plug.mOnlineUpdateCheck, 1);
}

TEST_F(ParamChangeTest, GraphSettingsAreReReadTogether)
{
  // Two graph parameters are set directly, bypassing the handler; one handler call for the third
  // re-reads all three together through GraphSettings.
  plug.GetParam(kGraph_IL)->Set(0);
  plug.GetParam(kGraph_SL)->Set(0);
  SetUI(kGraph_ML, 0);
  EXPECT_EQ(plug.mGraphIL, 0);
  EXPECT_EQ(plug.mGraphSL, 0);
  EXPECT_EQ(plug.mGraphML, 0);
  EXPECT_NE(std::find(plug.calls.begin(), plug.calls.end(), "GraphSettings"), plug.calls.end());
}

TEST_F(ParamChangeTest, NotifyHelpersTellHostAndControlsButNotTheHandler)
{
  host.ClearEvents();
  // The host sees the new value, but since the handler is not called, no readout refresh is
  // scheduled.
  plug.SetParamIntAndNotify(kPlay, 0);
  EXPECT_EQ(host.GetParam(kPlay), 0.0);
  EXPECT_EQ(plug.mPlay, 1); // callers update the mirror themselves
  EXPECT_FALSE(plug.mReadoutsDue);
  plug.SetParamIntAndNotify(kPlay, 0); // unchanged: nothing more
  plug.SetParamDoubleAndNotify(kPreGain, 2.5, false);
  plug.SetParamDoubleAndNotify(kPreGain, plug.GetParam(kPreGain)->ToNormalized(2.5), true);
  // Events: the first kPlay change and the first pre-gain change; the repeated kPlay 0 and the
  // second 2.5, given normalized with true, change nothing, hence 2.
  int changes = 0;
  for (const HostEvent& e : host.Events())
    changes += e.kind == HostEvent::kParamChange;
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(host.GetParam(kPreGain), 2.5);
}

TEST_F(ParamChangeTest, LimiterSettingsReachTheLimiterAndTheLatency)
{
  SetUI(kEnableLimiter, 1);
  // Enabling the limiter reports 127 samples of latency; with a -6 limit the sample peak stays
  // below -5.8, and disabling it brings the latency back to 0.
  EXPECT_EQ(plug.mPDCLatency, 127);
  SetUI(kPeak_Limit, -6.0);
  EXPECT_EQ(plug.mPeakLimit, -6.0);
  Play(1.0, 0.0);
  EXPECT_LT(plug.mEngine->GetSamplePeakMax(true), -5.8);
  SetUI(kEnableLimiter, 0);
  EXPECT_EQ(plug.mPDCLatency, 0);
}
