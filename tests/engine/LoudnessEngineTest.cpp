// The loudness engine: set-up, windows, gating, measurement modes, PLR, PSR and dialogue gating.
#include "EngineHarness.h"

#include "engine/LoudnessLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(LoudnessEngineInit, RefusesUnusableRatesAndWindowsAndStaysInert)
{
  LoudnessEngine e;
  for (double fs : {0.0, -44100.0, kNaN, std::numeric_limits<double>::infinity(), 100.0, 5e7}) {
    EXPECT_FALSE(e.Init(fs, 3000.0, 400.0, 2, 0)) << fs;
    EXPECT_FALSE(e.IsReady());
  }
  EXPECT_FALSE(e.Init(48000.0, kNaN, 400.0, 2, 0));
  EXPECT_FALSE(e.Init(48000.0, 3000.0, kNaN, 2, 0));
  // An engine that refused its set-up measures nothing and reads as empty.
  e.ProcessPeaks(Frame(1.0, 1.0), kChannelConfigs[0], 1);
  e.ProcessLoudness(Frame(1.0, 1.0), kChannelConfigs[0], 1, true, 0.0, false);
  EXPECT_EQ(e.GetMomentary(), -143.3);
  EXPECT_EQ(e.GetSamplePeakMax(true), -144.0);
  EXPECT_FALSE(e.HasIntegratedData());
  EXPECT_TRUE(e.Init(48000.0, 3000.0, 400.0, 2, 0));
  EXPECT_TRUE(e.IsReady());
}

TEST(LoudnessEngineInit, WindowLengthsAreHeldToTheirRange)
{
  LoudnessEngine e;
  ASSERT_TRUE(e.Init(48000.0, 1e12, -5.0, 2, 0));
  EXPECT_EQ(e.mMomentary.length, 480);         // 10 ms
  EXPECT_EQ(e.mShortTerm.length, 60 * 48000);  // 60000 ms
  ASSERT_TRUE(e.Init(44100.0, 3000.0, 400.0, 2, 0));
  EXPECT_EQ(e.mMomentary.length, 17640);
  EXPECT_EQ(e.mShortTerm.length, 132300);
}

TEST(LoudnessEngine, EmptyEngineShowsFloors)
{
  LoudnessEngine e;
  ASSERT_TRUE(e.Init(48000.0, 3000.0, 400.0, 2, 0));
  EXPECT_EQ(e.GetIntegratedLoudness(), -143.3);
  EXPECT_EQ(e.GetMomentary(), -143.3);
  EXPECT_EQ(e.GetShortTermMax(), -143.3);
  EXPECT_EQ(e.GetLoudnessRange(), -144.0);
  EXPECT_EQ(e.GetRangeLow(), -144.0);
  EXPECT_EQ(e.GetTruePeakMax(true), -144.0);
  EXPECT_EQ(e.GetChannelMeterDb(0), -144.0);
  EXPECT_FALSE(e.HasIntegratedData());
  EXPECT_FALSE(e.HasRangeData());
  EXPECT_EQ(e.mPLR, -144.0);
}

TEST(LoudnessEngine, UnknownGatingMeasuresNothingAndReadsFloors)
{
  LoudnessEngine e;
  ASSERT_TRUE(e.Init(48000.0, 3000.0, 400.0, 7, 0));
  for (int n = 0; n < 48000; ++n) e.ProcessLoudness(Frame(0.5, 0.5), kChannelConfigs[0], 0, true, 0.0, false);
  EXPECT_EQ(e.GetIntegratedLoudness(), -144.0);
  EXPECT_EQ(e.GetLoudnessRange(), 0.0);
  EXPECT_EQ(e.GetRangeHigh(), -144.0);
  EXPECT_FALSE(e.HasIntegratedData());
  EXPECT_EQ(e.mMomentary.mHasData, 0);
}

TEST(LoudnessEngine, FullScaleSineInOneChannel)
{
  HarnessSettings s;
  s.gatingMode = LoudnessEngine::kGatingOff;
  EngineHarness h(s);
  const double w = 2.0 * std::numbers::pi * 997.0 / 48000.0;
  auto sine = [&](int c, long n) { return c == 0 ? std::sin(w * n) : 0.0; };
  double firstBlock = 0.0;
  h.Run(0.1, sine, [&] {
    if (h.engine.mMomentary.tick) firstBlock = h.engine.GetIntegratedLoudness();
  });
  EXPECT_NEAR(firstBlock, -9.0, 0.05); // the first hop's block is a quarter full
  h.Run(3.0, sine);
  EXPECT_EQ(h.engine.GetMomentary(), -3.0);
  EXPECT_EQ(h.engine.GetShortTerm(), -3.0);
  const double early = h.engine.GetIntegratedLoudness();
  h.Run(30.0, sine);
  EXPECT_LT(early, h.engine.GetIntegratedLoudness());
  EXPECT_NEAR(h.engine.GetIntegratedLoudness(), -3.0, 0.05);
}

TEST(LoudnessEngine, GatingOffCountsSilenceG10DropsIt)
{
  double result[2];
  for (int gating : {0, 2}) {
    HarnessSettings s;
    s.gatingMode = gating;
    EngineHarness h(s);
    h.Tone(10.0, -20.0);
    h.Run(20.0, [](int, long) { return 0.0; });
    result[gating / 2] = h.engine.GetIntegratedLoudness();
  }
  EXPECT_NEAR(result[1], -20.0, 0.15); // the partial first blocks pull it down a little
  EXPECT_LT(result[0], result[1] - 4.0);
}

TEST(LoudnessEngine, MeasurementModesScaleThePowerSum)
{
  struct Case
  {
    int config, mode;
    double factor; // power relative to one channel's mean square
  } cases[] = {{0, 0, 2.0}, {0, 1, 2.0}, {0, 2, 1.0}, {1, 0, 1.0}, {1, 2, 1.0}, {1, 1, 2.0}};
  for (const Case& c : cases) {
    LoudnessEngine e;
    ASSERT_TRUE(e.Init(48000.0, 3000.0, 400.0, 0, c.mode));
    for (int n = 0; n < 19200; ++n) e.ProcessLoudness(Frame(0.1, 0.1), kChannelConfigs[c.config], 0, true, 0.0, false);
    EXPECT_NEAR(e.mMomentary.mean, 0.01 * c.factor, 1e-12) << c.config << "/" << c.mode;
  }
}

TEST(LoudnessEngine, DisabledChannelsAreIgnored)
{
  LoudnessEngine e;
  ASSERT_TRUE(e.Init(48000.0, 3000.0, 400.0, 0, 0));
  const auto& right = kChannelConfigs[2];
  for (int n = 0; n < 19200; ++n) {
    e.ProcessPeaks(Frame(0.9, 0.1), right, 0);
    e.ProcessLoudness(Frame(0.9, 0.1), right, 0, true, 0.0, false);
  }
  EXPECT_NEAR(e.mMomentary.mean, 0.01, 1e-12);
  EXPECT_NEAR(e.GetSamplePeakMax(true), -20.0, 1e-9);
  EXPECT_EQ(e.GetChannelMeterDb(0), -144.0);
}

TEST(LoudnessEngine, NotMeasuringFreezesLoudnessButNotPeaks)
{
  EngineHarness h;
  const std::array<double, kMaxChannels> x = Frame(0.5, 0.5);
  for (int n = 0; n < 48000; ++n) h.Feed(x, false);
  EXPECT_EQ(h.engine.mMomentary.mHasData, 0);
  EXPECT_EQ(h.engine.GetIntegratedLoudness(), -143.3);
  EXPECT_NEAR(h.engine.GetSamplePeakMax(true), -6.0, 1e-9);
}

TEST(LoudnessEngine, LeqMFollowerHoldsBlocksUp)
{
  // The block fed to the integrator is the new power when it rises, otherwise the new power
  // plus the previous output's excess times the release coefficient.
  LoudnessEngine e;
  ASSERT_TRUE(e.Init(48000.0, 3000.0, 100.0, 0, 0));
  const double release = std::pow(10.0, -1.0 / (48000.0 * 0.000075));
  for (int n = 0; n < 4800; ++n) e.ProcessLoudness(Frame(1.0), kChannelConfigs[1], 0, true, 0.0, true);
  EXPECT_NEAR(e.mLeqMFollower.state, 1.0, 1e-12);
  for (int n = 0; n < 4800; ++n) e.ProcessLoudness(Frame(0.0), kChannelConfigs[1], 0, true, 0.0, true);
  EXPECT_NEAR(e.mLeqMFollower.state, release, 1e-12);
  EXPECT_NEAR(e.GetIntegratedLoudness(), ShownLoudness(LoudnessLevel((1.0 + release) / 2.0)), 1e-9);
}

TEST(LoudnessEngine, PlrIsZeroWithoutLoudnessAndPeakMinusLoudnessWithIt)
{
  EngineHarness h;
  h.Run(2.0, [](int, long) { return 0.0; });
  EXPECT_EQ(h.engine.mPLR, 0.0);
  EXPECT_EQ(Round1(h.engine.mPLR - 0.691), -0.7);
  h.Tone(10.0, -20.0);
  const double expected = h.engine.GetTruePeakMax(true) - Round1(h.engine.mIntegrator.integratedLoudness);
  EXPECT_NEAR(h.engine.mPLR, expected, 1e-9);
}

// Stopped between hops, PLR takes the peak max as it now reads against the last hop's integrated
// loudness, and PSR the last hop's smoothed peak against the short-term mean as it now reads; the
// next hop reads as if the stop had not been, and a second stop changes nothing.
TEST(LoudnessEngine, RatiosBetweenHopsFollowTheFiguresAsTheyRead)
{
  for (const int peakMode : {0, 1}) {
    SCOPED_TRACE(peakMode);
    HarnessSettings s;
    s.peakMode = peakMode;
    EngineHarness stopped(s), reference(s);
    for (EngineHarness* h : {&stopped, &reference}) {
      h->Tone(4.0, -24.0);
      h->Tone(0.05, -3.0); // after the hop at 4.0 s
    }
    const double plr = stopped.engine.mPLR, psr = stopped.engine.mPSR;
    ASSERT_TRUE(stopped.engine.UpdateRatiosBetweenHops(peakMode));
    const double peak = peakMode == 1 ? stopped.engine.GetTruePeakMax(true) : stopped.engine.GetSamplePeakMax(true);
    EXPECT_NEAR(peak, -3.0, 0.2);
    EXPECT_NEAR(stopped.engine.mPLR, peak - Round1(stopped.engine.mIntegrator.integratedLoudness), 1e-9);
    EXPECT_GT(stopped.engine.mPLR, plr + 15.0);
    EXPECT_NEAR(stopped.engine.mPSR, stopped.engine.mPSRPeak - LoudnessLevel(stopped.engine.mShortTerm.mean) - 0.691, 1e-9);
    EXPECT_LT(stopped.engine.mPSR, psr - 0.5); // the louder tail raised the short-term mean only
    EXPECT_LE(stopped.engine.mPSRMin, stopped.engine.mPSR);
    EXPECT_FALSE(stopped.engine.UpdateRatiosBetweenHops(peakMode));
    for (EngineHarness* h : {&stopped, &reference}) h->Tone(0.05, -3.0);
    EXPECT_EQ(stopped.engine.mPLR, reference.engine.mPLR);
    EXPECT_EQ(stopped.engine.mPSR, reference.engine.mPSR);
    EXPECT_EQ(stopped.engine.GetIntegratedLoudness(), reference.engine.GetIntegratedLoudness());
  }
  // Before the first hop there is nothing to work from.
  EngineHarness fresh;
  fresh.Tone(0.05, -3.0);
  EXPECT_FALSE(fresh.engine.UpdateRatiosBetweenHops(1));
  EXPECT_EQ(fresh.engine.mPLR, -144.0);
  EXPECT_EQ(fresh.engine.mPSR, 0.0);
}

TEST(LoudnessEngine, PsrMinimumFollowsUntilWindowIsFullThenOnlyFalls)
{
  EngineHarness h;
  bool fellBeforeFull = false, roseAfterFull = false;
  double last = 0.0;
  auto check = [&] {
    if (!h.engine.mShortTerm.tick) return;
    if (!h.engine.mShortTerm.full) {
      if (h.engine.mPSRMin != h.engine.mPSR) fellBeforeFull = true;
    } else if (h.engine.mPSRMin > last) {
      roseAfterFull = true;
    }
    last = h.engine.mPSRMin;
  };
  const double w = 2.0 * std::numbers::pi * 1000.0 / 48000.0;
  h.Run(6.0, [&](int c, long n) { return c < 2 ? (n < 96000 ? 0.1 : 0.5) * std::sin(w * n) : 0.0; }, check);
  EXPECT_FALSE(fellBeforeFull);
  EXPECT_FALSE(roseAfterFull);
  // A steady sine: the smoothed window peak over the shown short-term loudness, about 3 dB
  // crest factor plus the stereo sum and the K-weighting at 1 kHz.
  EXPECT_NEAR(h.engine.mPSR, 3.01 - 3.01 - 0.02, 0.3);
}

// The smoothed window peak settles in the same time at every rate: a steady tone at -23 LUFS
// reads the PSR 48 kHz reads, at the same moments. (Sample peaks: a true peak reads a little
// higher at 48 kHz than at the rates it does not oversample.)
TEST(LoudnessEngine, PsrSettlesAlikeAtEveryRate)
{
  struct Reading { double at4s, at6s, coefficient; };
  const auto read = [](double rate) {
    HarnessSettings s;
    s.sampleRate = rate;
    s.peakMode = 0;
    EngineHarness h(s);
    h.Tone(4.0, -23.03);
    Reading r{h.engine.mPSR, 0.0, h.engine.mPeakFollower.release};
    h.Tone(2.0, -23.03);
    r.at6s = h.engine.mPSR;
    return r;
  };
  const Reading at48k = read(48000.0);
  // As it always read at 48 kHz, with the coefficient of one sample at that rate.
  EXPECT_EQ(Round1(at48k.at4s), -0.3);
  EXPECT_EQ(Round1(at48k.at6s), -0.1);
  EXPECT_EQ(at48k.coefficient, std::pow(10.0, -1.0 / (0.001 * 48000.0)));
  for (const double rate : {22050.0, 44100.0, 96000.0, 192000.0, 768000.0}) {
    const Reading r = read(rate);
    EXPECT_NEAR(r.at4s, at48k.at4s, 0.1) << rate << " Hz after 4 s";
    EXPECT_NEAR(r.at6s, at48k.at6s, 0.1) << rate << " Hz after 6 s";
  }
}

TEST(LoudnessEngine, ResetClearsEverything)
{
  EngineHarness h;
  h.Tone(5.0, -20.0);
  ASSERT_TRUE(h.engine.HasIntegratedData());
  h.engine.Reset();
  EXPECT_FALSE(h.engine.HasIntegratedData());
  EXPECT_FALSE(h.engine.HasRangeData());
  EXPECT_EQ(h.engine.GetMomentaryMax(), -143.3);
  EXPECT_EQ(h.engine.GetTruePeakMax(true), -144.0);
  EXPECT_EQ(h.engine.GetSamplePeakMax(true), -144.0);
  EXPECT_EQ(h.engine.mPLR, -144.0);
  EXPECT_EQ(h.engine.mPSR, 0.0);
  EXPECT_EQ(h.engine.mMomentary.mHasData, 0);
}

TEST(LoudnessEngineDial, WithoutDetectorProgrammeFiguresStillWork)
{
  HarnessSettings s;
  s.gatingMode = LoudnessEngine::kGatingDial;
  s.sampleRate = 96000.0; // the speech detector has no filter for this rate
  EngineHarness h(s);
  ASSERT_TRUE(h.ok);
  h.Tone(5.0, -23.0);
  EXPECT_FALSE(h.engine.mDialogGate.enabled);
  EXPECT_FALSE(h.engine.HasIntegratedData());
  EXPECT_EQ(h.engine.GetIntegratedLoudness(), -143.3);
  EXPECT_EQ(h.engine.GetDialogRatio(), 0.0);
  EXPECT_EQ(h.engine.mDialogPresence, 0);
  EXPECT_NEAR(h.engine.GetShortTerm(), -23.0, 0.1);
  EXPECT_NEAR(h.engine.GetProgramIntegratedLoudness(), -23.0, 0.2);
  EXPECT_TRUE(h.engine.mRange.HasData());
}

TEST(LoudnessEngineDial, HasDataStaysTrueAfterDialogueWindowWraps)
{
  LoudnessEngine e;
  ASSERT_TRUE(e.Init(48000.0, 3000.0, 400.0, LoudnessEngine::kGatingDial, 0));
  EXPECT_FALSE(e.HasIntegratedData());
  e.mDialogGate.windowIndex = 5;
  EXPECT_TRUE(e.HasIntegratedData());
  // A full hour of dialogue blocks wraps the window back to index 0; it still holds data.
  e.mDialogGate.windowIndex = 0;
  e.mDialogGate.wrapped = 1;
  EXPECT_TRUE(e.HasIntegratedData());
}

} // namespace

namespace {

// The speech detector exists only while Dial gating can feed it, across re-initialisations.
TEST(LoudnessEngineDial, DetectorOnlyInDialGating)
{
  LoudnessEngine e;
  const struct { int32_t gating; bool detector; } steps[] = {
      {LoudnessEngine::kGatingG10, false}, {LoudnessEngine::kGatingDial, true},
      {LoudnessEngine::kGatingOff, false}, {LoudnessEngine::kGatingDial, true},
      {LoudnessEngine::kGatingG8, false},
  };
  for (const auto& s : steps)
  {
    SCOPED_TRACE(s.gating);
    ASSERT_TRUE(e.Init(48000.0, 3000.0, 400.0, s.gating, 0));
    EXPECT_EQ(e.mDialogGate.HasDetector(), s.detector);
    EXPECT_EQ(e.mDialogGate.enabled, s.detector);
    EXPECT_EQ(e.mDialogGate.window.empty(), !s.detector);
    EXPECT_EQ(e.mDialogGate.Problem(), nullptr);
    EXPECT_FALSE(e.HasIntegratedData());
    EXPECT_EQ(e.GetDialogRatio(), 0.0);
  }
}

} // namespace
