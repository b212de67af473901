// Automation of every re-initialising parameter on the audio thread while the main thread
// changes settings, saves state and runs the idle tick. Run under ThreadSanitizer by scripts/test.sh.
#include <gtest/gtest.h>

#include <atomic>

#include "tests/plugin/EngineRebuildFixture.h"

TEST(EngineRebuildConcurrency, AudioThreadAutomationAgainstMainThreadWork)
{
  RebuildInstance inst(48000.0, 512);
  Orvalen3& plug = inst.plug;
  const int params[] = {kGate_mode,     kSL_IntWindow, kML_IntWindow,   kWFilterMode,     kWFilterLCFreq,
                        kWFilterLCSlope, kWFilterHCFreq, kWFilterHCSlope, kMeasurementMode};
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    for (int b = 0; b < 200 && !stop; ++b)
    {
      const int idx = params[b % std::size(params)];
      plug.SetParameterFromHost(idx, (b / 9) % 2 ? 0.1 : 0.35, 0);
      inst.Play(1);
    }
  });
  for (int round = 0; round < 30; ++round)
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
