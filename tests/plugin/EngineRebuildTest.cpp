// Re-initialising changes delivered on the audio thread: the engine is built by the instance's
// worker and taken over at a block boundary, measuring from there as a fresh instance would.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "plugin/EngineRebuilder.h"
#include "tests/plugin/EngineRebuildFixture.h"

namespace
{
struct ReinitCase
{
  int idx;
  double value;
};

// Every re-initialising parameter, with a value away from its default.
const ReinitCase kReinitCases[] = {
    {kGate_mode, 1},          {kGate_mode, 3},         {kSL_IntWindow, 1500},     {kML_IntWindow, 1000},
    {kWFilterMode, 2},        {kMeasurementMode, 1},   {kWFilterMode, 7},
};

void ExpectSameReadings(const LoudnessEngine& a, const LoudnessEngine& b)
{
  EXPECT_EQ(a.GetMomentary(), b.GetMomentary());
  EXPECT_EQ(a.GetMomentaryMax(), b.GetMomentaryMax());
  EXPECT_EQ(a.GetShortTerm(), b.GetShortTerm());
  EXPECT_EQ(a.GetShortTermMax(), b.GetShortTermMax());
  EXPECT_EQ(a.GetIntegratedLoudness(true), b.GetIntegratedLoudness(true));
  EXPECT_EQ(a.GetProgramIntegratedLoudness(), b.GetProgramIntegratedLoudness());
  EXPECT_EQ(a.HasIntegratedData(), b.HasIntegratedData());
  EXPECT_EQ(a.GetLoudnessRange(), b.GetLoudnessRange());
  EXPECT_EQ(a.GetSamplePeakMax(true), b.GetSamplePeakMax(true));
  EXPECT_EQ(a.GetTruePeakMax(true), b.GetTruePeakMax(true));
  EXPECT_EQ(a.GetDialogRatio(), b.GetDialogRatio());
  EXPECT_NEAR(a.mPLR, b.mPLR, 1e-9);
  EXPECT_NEAR(a.mPSR, b.mPSR, 1e-9);
}
} // namespace

TEST(EngineRebuild, AudioThreadChangeMeasuresLikeAFreshInstanceFromTheTakeOver)
{
  for (const ReinitCase& c : kReinitCases)
  {
    SCOPED_TRACE(testing::Message() << "param " << c.idx << " = " << c.value);
    // Custom weighting with corners away from the defaults.
    const bool custom = c.idx == kWFilterMode && c.value == 7;
    RebuildInstance running;
    if (custom)
    {
      running.host.SetParam(kWFilterLCFreq, 120.0);
      running.host.SetParam(kWFilterHCSlope, 2);
    }
    running.Play(20);
    const LoudnessEngine* old = running.plug.mEngine.get();
    running.ChangeOnAudioThread(c.idx, c.value);
    // The change returns at once; the mirror holds the new setting while the build runs.
    EXPECT_EQ(running.host.GetParam(c.idx), c.value);
    ASSERT_TRUE(running.WaitBuilt());
    EXPECT_EQ(running.plug.mEngine.get(), old) << "taken over only at a block boundary";

    RebuildInstance fresh;
    if (custom)
    {
      fresh.host.SetParam(kWFilterLCFreq, 120.0);
      fresh.host.SetParam(kWFilterHCSlope, 2);
    }
    fresh.host.SetParam(c.idx, c.value);
    // Both measure the same programme from here; the running one takes over in its first block.
    running.frame = 0;
    running.Play(320);
    fresh.Play(320);
    ASSERT_NE(running.plug.mEngine.get(), old);
    ASSERT_TRUE(running.plug.mEngine->IsReady());
    EXPECT_EQ(running.plug.mEngine->GatingMode(), fresh.plug.mEngine->GatingMode());
    EXPECT_EQ(running.plug.mEngine->mMomentaryLengthMs, fresh.plug.mEngine->mMomentaryLengthMs);
    EXPECT_EQ(running.plug.mEngine->mShortTermLengthMs, fresh.plug.mEngine->mShortTermLengthMs);
    EXPECT_EQ(running.plug.mWeightingFilters[0].Mode(), fresh.plug.mWeightingFilters[0].Mode());
    EXPECT_EQ(running.plug.mWeightingFilters[0].Mode(), running.plug.mWFilterMode.load());
    EXPECT_EQ(running.plug.mEngine->GatingMode(), running.plug.mGateMode.load());
    ExpectSameReadings(*running.plug.mEngine, *fresh.plug.mEngine);
  }
}

TEST(EngineRebuild, ChangesInARowCoalesceAndTheLastOneHolds)
{
  RebuildInstance inst;
  inst.Play(10);
  // Automation every block, and one change from the main thread in between.
  std::thread audio([&] {
    for (int b = 0; b < 60; ++b)
    {
      inst.plug.SetParameterFromHost(kML_IntWindow, inst.plug.GetParam(kML_IntWindow)->ToNormalized(100.0 + 50.0 * b), 0);
      inst.Play(1);
    }
  });
  audio.join();
  inst.host.SetParam(kSL_IntWindow, 2500.0);
  ASSERT_TRUE(inst.WaitBuilt());
  inst.Play(1);
  EXPECT_EQ(inst.plug.mEngine->mMomentaryLengthMs, 100.0 + 50.0 * 59);
  EXPECT_EQ(inst.plug.mEngine->mShortTermLengthMs, 2500.0);
  // Nothing waits to be taken over later that could undo it.
  EXPECT_EQ(inst.plug.mRebuilder.TakeReady(), nullptr);
}

TEST(EngineRebuild, StateSavedWhileABuildIsPendingHoldsTheNewSettings)
{
  RebuildInstance inst;
  inst.Play(20);
  inst.ChangeOnAudioThread(kML_IntWindow, 750.0);
  inst.ChangeOnAudioThread(kGate_mode, 2);
  IByteChunk chunk;
  ASSERT_TRUE(inst.host.SaveState(chunk));

  RebuildInstance restored;
  ASSERT_TRUE(restored.host.RestoreState(chunk));
  EXPECT_EQ(restored.host.GetParam(kML_IntWindow), 750.0);
  EXPECT_EQ(restored.host.GetParam(kGate_mode), 2.0);
  EXPECT_EQ(restored.plug.mEngine->mMomentaryLengthMs, 750.0);
  EXPECT_EQ(restored.plug.mEngine->GatingMode(), 2);
}

TEST(EngineRebuild, DestroyedWithABuildUnderWayOrWaiting)
{
  // The slowest builds: Dial gating's detector and an hour-long window set.
  for (int wait = 0; wait < 2; ++wait)
  {
    auto inst = std::make_unique<RebuildInstance>();
    inst->Play(5);
    inst->ChangeOnAudioThread(kSL_IntWindow, 60000.0);
    inst->ChangeOnAudioThread(kGate_mode, 3);
    if (wait)
    {
      ASSERT_TRUE(inst->WaitBuilt());
    }
    inst.reset();
  }
}

TEST(EngineRebuild, RebuilderFreesWhatItHoldsWhenStopped)
{
  EngineSetup setup;
  setup.sampleRate = 48000.0;
  setup.shortTermMs = 3000.0;
  setup.momentaryMs = 400.0;
  setup.wfilterMode = 1;
  EngineRebuilder rebuilder([&] { return setup; });
  rebuilder.Ask();
  ASSERT_TRUE(rebuilder.WaitBuilt(std::chrono::seconds(20)));
  std::unique_ptr<EngineBuild> ready = rebuilder.TakeReady();
  ASSERT_NE(ready, nullptr);
  EXPECT_TRUE(ready->engineReady);
  EXPECT_TRUE(ready->filtersReady);
  EXPECT_EQ(ready->engine->mShortTermLengthMs, 3000.0);
  // A later build outranks it.
  const uint64_t older = ready->generation;
  rebuilder.Ask();
  ASSERT_TRUE(rebuilder.WaitBuilt(std::chrono::seconds(20)));
  rebuilder.Retire(std::move(ready));
  rebuilder.Retire(EngineBuild::Make(setup));
  std::unique_ptr<EngineBuild> newer = rebuilder.TakeReady();
  ASSERT_NE(newer, nullptr);
  EXPECT_GT(newer->generation, older);
  rebuilder.Retire(std::move(newer));
  // One left in the ready slot and some in the retired list: Stop frees them (LeakSanitizer).
  rebuilder.Ask();
  ASSERT_TRUE(rebuilder.WaitBuilt(std::chrono::seconds(20)));
  rebuilder.Stop();
  rebuilder.Stop();
}

TEST(EngineRebuild, AFailedSetUpKeepsTheEngineInPlace)
{
  EngineSetup setup;
  setup.sampleRate = 48000.0;
  setup.shortTermMs = std::nan("");
  setup.momentaryMs = 400.0;
  setup.wfilterMode = 7;
  setup.lcFreq = std::nan("");
  std::unique_ptr<EngineBuild> build = EngineBuild::Make(setup);
  EXPECT_FALSE(build->engineReady);
  EXPECT_FALSE(build->filtersReady);

  RebuildInstance inst;
  inst.host.SetParam(kWFilterMode, 1);
  const LoudnessEngine* engine = inst.plug.mEngine.get();
  build->generation = inst.plug.mRebuilder.NextGeneration();
  {
    std::lock_guard<WDL_Mutex> lock(inst.plug.mProcessLock);
    inst.plug.InstallBuild(std::move(build));
  }
  EXPECT_EQ(inst.plug.mEngine.get(), engine);
  EXPECT_EQ(inst.plug.mWeightingFilters[0].Mode(), 1);
}

namespace
{
// Two seconds of a stereo tone pair, in blocks as a host sends them.
void PlayTones(HeadlessHost& host)
{
  std::vector<std::vector<double>> in(2, std::vector<double>(480)), out;
  for (long long frame = 0; frame < 96000;)
  {
    for (size_t f = 0; f < 480; ++f, ++frame)
    {
      const double t = static_cast<double>(frame) / 48000.0;
      in[0][f] = 0.3 * std::sin(2.0 * M_PI * 440.0 * t);
      in[1][f] = 0.1 * std::sin(2.0 * M_PI * 3000.0 * t);
    }
    host.Process(in, out);
  }
}

void ApplyMeasurementSettings(HeadlessHost& host)
{
  host.SetParam(kGate_mode, 1);
  host.SetParam(kSL_IntWindow, 1500);
  host.SetParam(kML_IntWindow, 1000);
  host.SetParam(kMeasurementMode, 1);
}
} // namespace

// A host that promises to reset after its settings and before any audio gets one engine, built
// at that reset for the settings as they stand then, measuring as an instance set up at creation.
TEST(EngineRebuild, SetUpLeftForTheFirstResetBuildsOnceForTheSettingsThen)
{
  HeadlessHost reference(kAPIVST3, 48000.0);
  ApplyMeasurementSettings(reference);
  reference.Reset(48000.0, 480);
  reference.SetParam(kPlay, 1.0);
  PlayTones(reference);
  const LoudnessEngine& expected = *reference.PlugAs<Orvalen3>().mEngine;

  for (const bool inBatch : {false, true})
  {
    SCOPED_TRACE(inBatch ? "settings in a batch" : "settings one by one");
    HeadlessHost host(kAPIVST3, 48000.0, true);
    auto& plug = host.PlugAs<Orvalen3>();
    {
      std::optional<Orvalen3::ReinitBatch> batch;
      if (inBatch)
        batch.emplace(plug);
      ApplyMeasurementSettings(host);
      EXPECT_EQ(plug.mEngine, nullptr);
      host.Reset(48000.0, 480);
    }
    ASSERT_NE(plug.mEngine, nullptr);
    EXPECT_EQ(plug.mEngineGeneration, 1u);
    EXPECT_EQ(plug.mEngine->GatingMode(), 1);
    EXPECT_EQ(plug.mEngine->mShortTermLengthMs, 1500.0);
    EXPECT_EQ(plug.mEngine->mMomentaryLengthMs, 1000.0);
    EXPECT_EQ(plug.mEngine->MeasurementMode(), 1);
    host.SetParam(kPlay, 1.0);
    PlayTones(host);
    ExpectSameReadings(*plug.mEngine, expected);
    // Once set up, a change rebuilds as ever.
    host.SetParam(kGate_mode, 2);
    EXPECT_EQ(plug.mEngine->GatingMode(), 2);
  }
}

// A first reset at another rate sets everything up for that rate, as it always has.
TEST(EngineRebuild, SetUpLeftForTheFirstResetFollowsARateChange)
{
  HeadlessHost host(kAPIVST3, 48000.0, true);
  auto& plug = host.PlugAs<Orvalen3>();
  host.Reset(44100.0, 512);
  ASSERT_NE(plug.mEngine, nullptr);
  EXPECT_EQ(plug.mEngine->SampleRate(), 44100.0);
  EXPECT_EQ(plug.mLogTick.period, 4410);
}
