/*
 * Drives the plugin through the headless host fixture to check its audio path: tick periods that
 * follow the sample rate, the limiter's latency and how each kind of host hears of it, what a
 * reset keeps or throws away, rates that cannot be measured, publication of the output parameters
 * and the order in which idle serves requests. Each test calls the fixture's helpers to set up,
 * set parameters and play audio. It then reads the plugin's members directly or inspects the
 * events the host recorded. The order of Play, Idle and ClearEvents calls therefore decides what
 * each expectation sees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "AudioPathFixture.h"

namespace
{
// Keeps only parameter-change events whose index lies in the inclusive range [first, last], in
// recorded order, so gesture events and other parameters drop out. Duplicates stay, which lets
// tests compare exact publication sequences.
std::vector<int> ParamEventsIn(const std::vector<HostEvent>& events, int first, int last)
{
  std::vector<int> out;
  for (const HostEvent& e : events)
    if (e.kind == HostEvent::kParamChange && e.paramIdx >= first && e.paramIdx <= last)
      out.push_back(e.paramIdx);
  return out;
}
} // namespace

TEST_F(AudioPathTest, TicksFollowTheSampleRate)
{
  struct Case
  {
    double rate;
    int refresh, log;
  };
  // Refresh ticks are 50 ms of samples and log ticks 100 ms: 48000 × 0.05 = 2400 and 48000 × 0.1 =
  // 4800. At 22050 the 50 ms figure is 1102.5 and 1102 is expected, so the period truncates rather
  // than rounds.
  for (const Case c : {Case{48000, 2400, 4800}, Case{44100, 2205, 4410}, Case{22050, 1102, 2205}})
  {
    host.Reset(c.rate, 512);
    EXPECT_EQ(plug.mReadoutTick.period, c.refresh) << c.rate;
    EXPECT_EQ(plug.mGraphTick.period, c.refresh);
    EXPECT_EQ(plug.mOutputTick.period, c.refresh);
    EXPECT_EQ(plug.mLogTick.period, c.log);
  }
}

TEST_F(AudioPathTest, LatencyIs127WithTheLimiterAtEveryRate)
{
  for (double rate : {44100.0, 48000.0, 96000.0})
  {
    host.Reset(rate, 256);
    // The limiter is switched off and on again at each rate, so the 127 samples expected do not
    // scale with the rate.
    SetUI(kEnableLimiter, 0);
    EXPECT_EQ(plug.mDSPLatency, 0) << rate;
    SetUI(kEnableLimiter, 1);
    EXPECT_EQ(plug.mDSPLatency, 127) << rate;
    EXPECT_EQ(plug.mPDCLatency, 127);
  }
}

TEST_F(AudioPathTest, LatencyReachesEachHostByItsPath)
{
  // Not identified: never told.
  host.Reset(48000, 512);
  SetUI(kEnableLimiter, 1);
  host.Idle();
  // A reported latency of -1 means the host has not been told any latency at all.
  EXPECT_EQ(host.ReportedLatency(), -1);

  // An ordinary host hears of it at the next idle tick, not before.
  host.SetHost("Reaper");
  // Switching off and on makes a fresh change after the host is named, so the report must come
  // from this change and wait for the idle call.
  SetUI(kEnableLimiter, 0);
  SetUI(kEnableLimiter, 1);
  EXPECT_EQ(host.ReportedLatency(), -1);
  host.Idle();
  EXPECT_EQ(host.ReportedLatency(), 127);
}

TEST_F(AudioPathTest, FLStudioHearsOfTheLatencyAtOnce)
{
  // The name given to Start selects the host path. Here the report arrives inside the parameter
  // change itself with no idle call, and switching off reports 0 the same way.
  Start(48000, 512, "FL Studio (fruity wrapper)");
  SetUI(kEnableLimiter, 1);
  EXPECT_EQ(host.ReportedLatency(), 127);
  SetUI(kEnableLimiter, 0);
  EXPECT_EQ(host.ReportedLatency(), 0);
}

TEST_F(AudioPathTest, ProToolsHearsOfTheLatencyFromProcessingOnly)
{
  Start(48000, 512, "ProTools");
  SetUI(kEnableLimiter, 1);
  // Three idle calls still report nothing, because this host is told only from processing. The
  // first 10 ms of audio then delivers 127.
  host.Idle(3);
  EXPECT_EQ(host.ReportedLatency(), -1);
  Play(0.01);
  EXPECT_EQ(host.ReportedLatency(), 127);
}

TEST_F(AudioPathTest, ResetWithUnchangedSetUpKeepsTheMeasurement)
{
  Start();
  Play(0.5);
  const long long records = plug.LiveLogSize();
  ASSERT_GT(records, 0);
  const LoudnessEngine* engine = plug.mEngine.get();
  // At the rate the measurement ran at, the live log and the engine object must both survive. The
  // pointer comparison shows that no new engine was built.
  host.Reset(48000, 480);
  EXPECT_EQ(plug.LiveLogSize(), records);
  EXPECT_EQ(plug.mEngine.get(), engine);
}

// A host that changes only its block size discards nothing.
TEST_F(AudioPathTest, BlockSizeChangeAloneDiscardsNothing)
{
  Start();
  Play(1.0, -20.0);
  const long long records = plug.LiveLogSize();
  const double momentary = plug.mEngine->GetMomentary();
  host.Reset(48000, 1024);
  EXPECT_EQ(plug.mDSPBlockSize, 1024);
  EXPECT_EQ(plug.LiveLogSize(), records);
  // The momentary value is compared exactly, so a block-size change must not touch the engine's
  // running state.
  EXPECT_EQ(plug.mEngine->GetMomentary(), momentary);
  EXPECT_TRUE(plug.mEngine->HasIntegratedData());
}

TEST_F(AudioPathTest, RateChangeReinitialisesAndDefersTheEditorRefresh)
{
  Start();
  Play(0.5);
  // A different rate rebuilds the measurement: the live log empties and no integrated data
  // remains.
  host.Reset(44100, 480);
  EXPECT_EQ(plug.mDSPSampleRate, 44100.0);
  EXPECT_EQ(plug.LiveLogSize(), 0);
  EXPECT_FALSE(plug.mEngine->HasIntegratedData());
  // Editor work is never done inside the reset (it may run on the audio thread).
  EXPECT_TRUE(std::find(plug.calls.begin(), plug.calls.end(), "RefreshEditor") == plug.calls.end());
  EXPECT_TRUE(plug.mRefreshEditorDue);
  // Only once the editor is marked open and laid out does idle carry out the deferred refresh and
  // lower its flag.
  plug.mUIOpen = plug.mLayoutDone = true;
  host.Idle();
  EXPECT_NE(std::find(plug.calls.begin(), plug.calls.end(), "RefreshEditor"), plug.calls.end());
  EXPECT_FALSE(plug.mRefreshEditorDue);
}

// A rate the engine cannot measure drops the measurement: the audio passes untouched and
// nothing is measured until a rate that can be measured comes, never with another rate's set-up.
TEST_F(AudioPathTest, UnmeasurableSampleRatesMeasureNothing)
{
  for (double rate : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                      1e12, 1.0, 7999.0, 1e6})
  {
    // Each case first measures at 48000 Hz with 6 dB pre-gain, so there is a measurement to lose
    // and a gain whose absence can be seen.
    Start(48000, 480);
    SetUI(kPreGain, 6.0);
    Play(0.5);
    ASSERT_GT(plug.LiveLogSize(), 0);
    host.Reset(rate, 480);
    EXPECT_TRUE(plug.mRateUnsupported) << rate;
    EXPECT_EQ(plug.LiveLogSize(), 0) << rate;
    // Twenty blocks of a constant 0.25 on both channels give the engine plenty of audio it must
    // ignore. Process fills out.
    std::vector<std::vector<double>> in(2, std::vector<double>(480, 0.25)), out;
    for (int i = 0; i < 20; ++i)
      host.Process(in, out);
    EXPECT_EQ(out[0], in[0]) << rate; // no pre-gain either
    EXPECT_EQ(plug.LiveLogSize(), 0) << rate;
    EXPECT_FALSE(plug.mEngine->HasIntegratedData()) << rate;
    // A momentary value under -143 shows that no audio reached the engine.
    EXPECT_LT(plug.mEngine->GetMomentary(), -143.0) << rate;
    // Pre-gain goes back to 0 before the next rate is tried.
    SetUI(kPreGain, 0.0);

    // Back at a rate that can be measured, even the one before: set up afresh.
    host.Reset(48000, 480);
    EXPECT_FALSE(plug.mRateUnsupported) << rate;
    Play(0.2);
    EXPECT_GT(plug.LiveLogSize(), 0) << rate;
  }
}

TEST_F(AudioPathTest, WavelabResetsOnActivationWithSync)
{
  for (const char* name : {"WaveLab Pro 12", "Reaper"})
  {
    Start(48000, 480, name);
    SetUI(kSync, 1);
    host.Transport().mTempo = -1; // no transport: measures as if running
    Play(0.3);
    ASSERT_GT(plug.LiveLogSize(), 0);
    host.Activate(false);
    EXPECT_GT(plug.LiveLogSize(), 0) << name;
    host.Activate(true);
    // The log survives deactivation for both hosts, but with Sync on only the first name in the
    // list clears it on reactivation. The comparison of two booleans covers both cases.
    EXPECT_EQ(plug.LiveLogSize() == 0, std::string(name) == "WaveLab Pro 12") << name;
    // Sync is switched off again so the next host starts without it.
    SetUI(kSync, 0);
  }
}

TEST_F(AudioPathTest, OutputParametersOnlyWithWriteAutomationData)
{
  Start();
  host.ClearEvents();
  // Twenty rounds of 50 ms cover a second of ticks and idle calls. With WriteAutomationData off,
  // no output may be published and the flag must never rise.
  for (int i = 0; i < 20; ++i)
  {
    Play(0.05);
    host.Idle();
  }
  EXPECT_TRUE(ParamEventsIn(host.Events(), kOut_IL, kOut_PeakTP_Max_Alert).empty());
  EXPECT_TRUE(plug.mOutputParamsDue == false);

  SetUI(kWriteAutomationData, 1);
  host.ClearEvents();
  Play(0.05);
  host.Idle();
  // The sixteen outputs in publishing order. Without Dial gating the dialogue outputs are absent
  // from the list.
  const std::vector<int> expected = {kOut_IL,     kOut_SL,      kOut_ML,      kOut_LRA,          kOut_PLR,
                                     kOut_PSR,    kOut_PeakTP,  kOut_SL_Max,  kOut_ML_Max,       kOut_LRA_Low,
                                     kOut_LRA_High, kOut_PeakTP_Max, kOut_IL_Max_Alert, kOut_SL_Max_Alert,
                                     kOut_ML_Max_Alert, kOut_PeakTP_Max_Alert};
  EXPECT_EQ(ParamEventsIn(host.Events(), kOut_IL, kOut_PeakTP_Max_Alert), expected);
  // A short-term maximum above -60 shows that measured values were published, not untouched
  // defaults.
  EXPECT_GT(host.GetParam(kOut_SL_Max), -60.0);
}

TEST_F(AudioPathTest, DialGatingPublishesTheDialogueOutputsInOrder)
{
  Start();
  // Gate mode 3 is Dial gating, so the two dialogue outputs must sit after the first six and just
  // before PeakTP.
  SetUI(kGate_mode, 3);
  SetUI(kWriteAutomationData, 1);
  Play(0.05);
  host.ClearEvents();
  // Publication is called directly after ClearEvents, so only this call's events are inspected.
  plug.PublishOutputParams();
  const auto order = ParamEventsIn(host.Events(), kOut_IL, kOut_PeakTP_Max_Alert);
  ASSERT_GE(order.size(), 9u);
  EXPECT_EQ(order[6], kOut_Dialog_Percentage);
  EXPECT_EQ(order[7], kOut_Dialog_Presence);
  EXPECT_EQ(order[8], kOut_PeakTP);
}

TEST_F(AudioPathTest, OutputWritesCarryGesturesForTheHostsThatNeedThem)
{
  struct Case
  {
    const char* host;
    bool gestures;
  };
  for (const Case c : {Case{"Logic Pro X", true}, Case{"Bitwig Studio", true}, Case{"Cakewalk", true},
                       Case{"GarageBand", true}, Case{"Reaper", false}, Case{"Cubase", false}})
  {
    // A separate host for each case, so the host name is set before the first Reset.
    HeadlessHost h;
    h.SetHost(c.host);
    h.Reset(48000, 512);
    auto& p = h.PlugAs<Orvalen3>();
    h.ClearEvents();
    p.SetOutputParam(kOut_IL, -20.0);
    const auto events = h.Events();
    // The first four hosts must see the write wrapped in begin and end gestures carrying 0.0; the
    // other two get only the bare change.
    if (c.gestures)
    {
      ASSERT_EQ(events.size(), 3u) << c.host;
      EXPECT_EQ(events[0], (HostEvent{HostEvent::kBeginGesture, kOut_IL, 0.0}));
      EXPECT_EQ(events[1].kind, HostEvent::kParamChange);
      EXPECT_EQ(events[2], (HostEvent{HostEvent::kEndGesture, kOut_IL, 0.0}));
    }
    else
    {
      ASSERT_EQ(events.size(), 1u) << c.host;
      EXPECT_EQ(events[0].kind, HostEvent::kParamChange);
    }
  }
}

TEST_F(AudioPathTest, PublishedValuesFollowTheRules)
{
  Start();
  SetUI(kRefOffset, -23.0);
  plug.PublishOutputParams();
  EXPECT_DOUBLE_EQ(host.GetParam(kOut_PeakTP), -144.0); // a sample peak of exactly 0
  // Writing mPLR directly skips measurement. The expected 11.7 pins the transformation that
  // publication applies to the stored 12.3456.
  plug.mEngine->mPLR = 12.3456;
  plug.PublishOutputParams();
  EXPECT_DOUBLE_EQ(host.GetParam(kOut_PLR), 11.7);
  SetUI(kWFilterMode, 1);
  SetUI(kGate_mode, 2);
  SetUI(kML_IntWindow, 400);
  // Twenty seconds at -23 with the reference offset at -23 must publish integrated loudness 0,
  // that is, relative to the reference.
  Play(20.0, -23.0, 4800);
  plug.PublishOutputParams();
  EXPECT_NEAR(host.GetParam(kOut_IL), 0.0, 1e-9);
  // Outside Dial gating the dialogue outputs keep their values.
  EXPECT_EQ(host.GetParam(kOut_Dialog_Percentage), 0.0);
}

// A publication right at the end of a 100 ms interval, before the next one has audio, gives
// the interval just ended, in both peak modes.
// Audio after the last 50 ms output tick is published when processing is switched off, once,
// and only while "WriteAutomationData" is on.
TEST_F(AudioPathTest, SwitchingOffPublishesWhatFollowedTheLastTick)
{
  // The background idle is stopped so that only the explicit Idle calls publish, which keeps the
  // event lists predictable.
  plug.StopBackgroundIdle();
  struct Case
  {
    int writeAutomation;
    double tail; // seconds played after a tick
    bool published;
  };
  // A 10 ms tail with automation on publishes. No tail leaves nothing after the last tick, and
  // with automation off nothing is published whatever the tail.
  for (const Case& c : {Case{1, 0.01, true}, Case{1, 0.0, false}, Case{0, 0.01, false}})
  {
    SCOPED_TRACE(std::to_string(c.writeAutomation) + ", tail " + std::to_string(c.tail));
    Start();
    // Pulsing MeterReset clears what earlier cases measured.
    SetUI(kMeterReset, 1);
    SetUI(kMeterReset, 0);
    SetUI(kWriteAutomationData, c.writeAutomation);
    Play(0.05, -20.0);
    host.Idle();
    Play(c.tail, -6.0);
    host.Idle();
    host.ClearEvents();
    host.Activate(false);
    host.Idle();
    EXPECT_EQ(ParamEventsIn(host.Events(), kOut_IL, kOut_PeakTP_Max_Alert).empty(), !c.published);
    if (c.published)
    {
      // Both the maximum and the current true peak show the -6 dB tail, not the -20 dB audio
      // before the tick.
      EXPECT_NEAR(host.GetParam(kOut_PeakTP_Max), -6.0, 0.15);
      EXPECT_NEAR(host.GetParam(kOut_PeakTP), -6.0, 0.15);
    }
    // Switched off again with nothing played since: nothing more to tell.
    host.ClearEvents();
    host.Activate(false);
    host.Idle();
    EXPECT_TRUE(ParamEventsIn(host.Events(), kOut_IL, kOut_PeakTP_Max_Alert).empty());
    SetUI(kWriteAutomationData, 0);
  }
}

TEST_F(AudioPathTest, PeakAtAnIntervalsEndIsTheLastIntervals)
{
  for (const int peakMode : {0, 1})
  {
    Start();
    SetUI(kTruePeak_mode, peakMode);
    SetUI(kMeterReset, 1);
    SetUI(kMeterReset, 0);
    Play(1.0, -20.0);
    plug.PublishOutputParams();
    EXPECT_NEAR(host.GetParam(kOut_PeakTP), -20.0, 0.15) << peakMode;
    // Once the next interval has audio, it is that interval's (the true-peak filter still
    // holds the louder tone for a while).
    Play(0.05, -30.0);
    plug.PublishOutputParams();
    if (peakMode == 0)
    {
      EXPECT_NEAR(host.GetParam(kOut_PeakTP), -30.0, 0.15);
    }
    // After a reset nothing of the old measurement is published.
    Play(0.05, -30.0);
    SetUI(kMeterReset, 1);
    SetUI(kMeterReset, 0);
    plug.PublishOutputParams();
    // After MeterReset the peak is back to -144, the value published for a zero peak.
    EXPECT_EQ(host.GetParam(kOut_PeakTP), -144.0) << peakMode;
  }
}

TEST_F(AudioPathTest, IdleServesRequestsInOrderAndClearsEachFirst)
{
  Start();
  plug.mUIOpen = plug.mLayoutDone = true;
  // Every request flag is raised at once, so one idle call shows the fixed serving order.
  plug.mAutoExportDue = plug.mEditorResizePending = plug.mAboutRequested = plug.mUpdateCheckRequested = true;
  plug.mReadoutsDue = plug.mGraphDue = plug.mGraphResetDue = plug.mRefreshEditorDue = true;
  host.Idle();
  const std::vector<std::string> expected = {"AutoExport", "RefreshEditor", "Resize", "About",      "UpdateCheck",
                                             "Readouts",   "Meters", "GraphDirty", "GraphReset"};
  EXPECT_EQ(plug.calls, expected);
  // The flag for each request must be lowered before its handler runs, so a request raised during
  // the handler is kept for the next idle call.
  EXPECT_TRUE(plug.flagsClearedFirst);
  plug.calls.clear();
  // A second idle call with nothing raised again must call nothing.
  host.Idle();
  EXPECT_TRUE(plug.calls.empty());
}

TEST_F(AudioPathTest, EditorRequestsWaitForTheEditorAndThePopup)
{
  Start();
  // These flags are lowered so that only the three set on the next line are in play.
  plug.mGraphResetDue = plug.mRefreshEditorDue = false;
  plug.mAutoExportDue = plug.mReadoutsDue = plug.mEditorResizePending = true;
  host.Idle();
  EXPECT_EQ(plug.calls, std::vector<std::string>{"AutoExport"}); // no editor: only the export
  EXPECT_TRUE(plug.mReadoutsDue);
  plug.mUIOpen = plug.mLayoutDone = true;
  // With a popup showing, the readouts still run but the resize waits.
  plug.popupShowing = true;
  plug.calls.clear();
  host.Idle();
  EXPECT_EQ(plug.calls, std::vector<std::string>{"Readouts"});
  EXPECT_TRUE(plug.mEditorResizePending); // postponed, not dropped
  plug.popupShowing = false;
  plug.calls.clear();
  host.Idle();
  EXPECT_EQ(plug.calls, std::vector<std::string>{"Resize"});
}

TEST_F(AudioPathTest, TicksRaiseTheirFlags)
{
  Start(48000, 480);
  plug.mReadoutsDue = plug.mGraphDue = false;
  Play(0.04); // below 50 ms
  EXPECT_FALSE(plug.mReadoutsDue);
  Play(0.01);
  EXPECT_TRUE(plug.mReadoutsDue);
  EXPECT_TRUE(plug.mGraphDue);
  EXPECT_FALSE(plug.mOutputParamsDue); // WriteAutomationData off: the counter wraps alone
  // The output tick's counter is back at 0 after exactly 50 ms: 0.05 s at 48000 Hz is 2400
  // samples, or five blocks of 480.
  EXPECT_EQ(plug.mOutputTick.count, 0);
}
