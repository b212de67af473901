// The audio thread processes while the main thread changes settings, resets, reads the log
// and runs the idle tick. Run under ThreadSanitizer by scripts/test.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/LogRecord.h"
#include "kit/HeadlessHost.h"
#include "plugin/Orvalen3.h"

TEST(AudioPathConcurrency, SettingsResetsAndReadsAgainstProcessing)
{
  HeadlessHost host;
  host.SetHost("Reaper");
  host.Reset(48000, 256);
  auto& plug = host.PlugAs<Orvalen3>();
  auto set = [&](int idx, double value) { plug.SetParameterValue(idx, plug.GetParam(idx)->ToNormalized(value), true); };
  set(kSL_Max_Mode, 1);
  // The idle tick publishes the output parameters while the audio thread measures.
  set(kWriteAutomationData, 1);

  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<std::vector<double>> in(2, std::vector<double>(256)), out;
    for (int block = 0; !stop && block < 20000; ++block)
    {
      for (int f = 0; f < 256; ++f)
        in[0][f] = in[1][f] = 0.3 * ((block * 256 + f) % 97 - 48) / 48.0;
      host.Process(in, out);
    }
  });

  int torn = 0;
  for (int round = 0; round < 60; ++round)
  {
    switch (round % 6)
    {
    case 0: set(kSL_IntWindow, 1000 + 100 * (round % 5)); break;         // re-initialise
    case 1: set(kChannelConfig, round % 2 ? 3 : 0); break;              // reset
    case 2: set(kSL_Max_Level, -30 - round % 10); break;                // alert re-read
    case 3: set(kPeak_Limit, -3 - round % 4); set(kEnableLimiter, round % 2); break;
    case 4: set(kMeterReset, 1); set(kMeterReset, 0); break;
    case 5: set(kMatch_SL, 1); set(kMatch_SL, 0); break;
    }
    host.Idle();
    auto reader = plug.mLogRecords.Read();
    for (int i = 0; i < reader.Count(); ++i)
    {
      const LogRecord& r = reader[i];
      // A whole record has a gating mode and range flag the writer can produce.
      if (r.mGatingMode != 0 || r.mHasRange > 1 || r.mTenths > 9)
        ++torn;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  stop = true;
  audio.join();
  EXPECT_EQ(torn, 0);
  host.Idle();
  int published = 0;
  for (const HostEvent& e : host.Events())
    published += e.kind == HostEvent::kParamChange && e.paramIdx == kOut_IL;
  EXPECT_GT(published, 0);
}
