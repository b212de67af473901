// Automation of every re-initialising parameter on the audio thread while the main thread
// changes settings, saves state and runs the idle tick. Run under ThreadSanitizer by scripts/test.sh.
#include <gtest/gtest.h>

#include <atomic>

#include "tests/plugin/EngineRebuildFixture.h"

TEST(EngineRebuildConcurrency, AudioThreadAutomationAgainstMainThreadWork)
{
  RebuildInstance inst(48000.0, 512);
  Orvalen3& plug = inst.plug;
  // Two real values per parameter; the builds stay small so the sanitizers keep pace.
  const struct { int idx; double a, b; } lanes[] = {
      {kGate_mode, 1, 2},          {kSL_IntWindow, 1000, 2000},  {kML_IntWindow, 300, 500},
      {kWFilterMode, 1, 2},        {kWFilterLCFreq, 100, 200},   {kWFilterLCSlope, 0, 1},
      {kWFilterHCFreq, 15000, 16000}, {kWFilterHCSlope, 0, 1},   {kMeasurementMode, 0, 1},
  };
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    for (int b = 0; b < 120 && !stop; ++b)
    {
      const auto& lane = lanes[b % std::size(lanes)];
      const double value = (b / 9) % 2 ? lane.a : lane.b;
      plug.SetParameterFromHost(lane.idx, plug.GetParam(lane.idx)->ToNormalized(value), 0);
      inst.Play(1);
    }
  });
  for (int round = 0; round < 20; ++round)
  {
    inst.host.SetParam(kML_IntWindow, 300.0 + 10.0 * round);
    IByteChunk chunk;
    EXPECT_TRUE(inst.host.SaveState(chunk));
    inst.host.Idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  stop = true;
  audio.join();
  // The last settings, wherever they came from, are what measures after the next block.
  ASSERT_TRUE(inst.WaitBuilt());
  inst.Play(1);
  EXPECT_EQ(plug.mEngine->mMomentaryLengthMs, std::clamp(plug.mMLIntWindow.load(), 10.0, 60000.0));
  EXPECT_EQ(plug.mEngine->mShortTermLengthMs, std::clamp(plug.mSLIntWindow.load(), 10.0, 60000.0));
  EXPECT_EQ(plug.mEngine->GatingMode(), plug.mGateMode.load());
  EXPECT_EQ(plug.mEngine->MeasurementMode(), plug.mMeasurementMode.load());
  EXPECT_EQ(plug.mWeightingFilters[0].Mode(), plug.mWFilterMode.load());
}
