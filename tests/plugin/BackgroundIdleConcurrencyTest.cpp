// The kit's timer runs the background tick (log storage, automatic exports, output parameters)
// on its own thread while the audio thread measures and the main thread saves and restores the
// state, exports by hand and stores the memory curve; no host idle call comes at all. Run under
// ThreadSanitizer by scripts/test.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "kit/HeadlessHost.h"
#include "plugin/Orvalen3.h"
#include "plugin/TempDataHome.h"

namespace
{
class BackgroundIdleConcurrency : public TempDataHome
{
protected:
  size_t FilesWith(const char* extension) const
  {
    size_t n = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder(), ec))
      n += entry.path().extension() == extension;
    return n;
  }
};

TEST_F(BackgroundIdleConcurrency, TickAgainstAudioStateAndExports)
{
  HeadlessHost host; // made by MakePlug: the kit's timer runs
  host.SetHost("Reaper");
  host.SetChannels(2, 2);
  host.Reset(48000, 256);
  auto& plug = host.PlugAs<Orvalen3>();
  const auto set = [&](int idx, double value) {
    plug.SetParameterValue(idx, plug.GetParam(idx)->ToNormalized(value), true);
  };
  set(kWriteAutomationData, 1);
  set(kSync, 1);
  set(kAutoExportLogCSV, 1);

  // Audio: takes of about 0.3 s; every transport start hands the last take to the export.
  std::atomic<bool> stop{false};
  std::atomic<int> starts{0};
  std::thread audio([&] {
    std::vector<std::vector<double>> in(2, std::vector<double>(256)), out;
    host.Transport().mTempo = 120.0;
    for (int block = 0; !stop && block < 20000; ++block)
    {
      const int phase = block % 60;
      host.Transport().mTransportIsRunning = phase != 0;
      starts += phase == 1;
      for (int f = 0; f < 256; ++f)
        in[0][f] = in[1][f] = 0.3 * ((block * 256 + f) % 97 - 48) / 48.0;
      host.Process(in, out);
    }
  });

  // Main thread: what a host and the editor do meanwhile.
  const WDL_String csv((DataFolder() / "by-hand.csv").string().c_str());
  int restored = 0;
  for (int round = 0; round < 8 && !HasFatalFailure(); ++round)
  {
    IByteChunk chunk;
    ASSERT_TRUE(host.SaveState(chunk));
    switch (round % 4)
    {
    case 0: restored += host.RestoreState(chunk); break;
    case 1: EXPECT_TRUE(plug.ExportMeasurementCSV(csv)); break;
    case 2: plug.HandleEditorAction(kActionStoreMemory); break;
    case 3: plug.HandleEditorAction(kActionSetMarker); break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Enough takes for the timer to have exported some.
  while (starts < 4)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop = true;
  audio.join();
  EXPECT_EQ(restored, 2);

  // The timer serves what is still due without any host idle call; on a busy machine the audio
  // may have ended before its first tick, so it is given the same time for the outputs.
  const auto publishedIL = [&host] {
    int n = 0;
    for (const HostEvent& e : host.Events())
      n += e.kind == HostEvent::kParamChange && e.paramIdx == kOut_IL;
    return n;
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((plug.mAutoExportDue || FilesWith(".log") == 0 || publishedIL() == 0) &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(plug.mAutoExportDue);
  EXPECT_GT(FilesWith(".log"), 0u);
  EXPECT_GT(publishedIL(), 0);
  EXPECT_EQ(plug.mLogRecords.DroppedRecords(), 0u);
}

// A restore while the audio thread measures: the logs are refilled without holding the audio
// thread up, and the restored log comes back whole, with no live record among its records.
TEST_F(BackgroundIdleConcurrency, RestoreWhileProcessingKeepsTheRestoredLogWhole)
{
  constexpr int kRecords = 50000;
  const auto level = [](int i) { return -30.0 + i * 1e-4; };
  IByteChunk chunk;
  {
    HeadlessHost saved;
    auto& source = saved.PlugAs<Orvalen3>();
    LogRecord r;
    r.mYear = 2026;
    for (int i = 0; i < kRecords; ++i)
    {
      r.mIL = level(i);
      r.mTenths = i % 10;
      ASSERT_TRUE(source.mLogRecords.AddCopy(r));
    }
    ASSERT_TRUE(saved.SaveState(chunk));
  }

  HeadlessHost host;
  host.SetHost("Reaper");
  host.SetChannels(2, 2);
  host.Reset(48000, 256);
  auto& plug = host.PlugAs<Orvalen3>();
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    std::vector<std::vector<double>> in(2, std::vector<double>(256, 0.1)), out;
    while (!stop)
    {
      host.Process(in, out);
      ++blocks;
    }
  });
  while (blocks < 20)
    std::this_thread::yield();
  EXPECT_TRUE(host.RestoreState(chunk));
  const int after = blocks;
  while (blocks < after + 20)
    std::this_thread::yield();
  stop = true;
  audio.join();

  auto reader = plug.mLogRecords.Read();
  ASSERT_GT(reader.Count(), kRecords);
  int wrong = 0;
  for (int i = 0; i < kRecords; ++i)
    wrong += reader[i].mIL != level(i);
  EXPECT_EQ(wrong, 0);
}

// Ardour sends no idle calls while the editor is closed: the kit's thread tells it of the
// limiter's latency once no host idle call has come for a while.
TEST_F(BackgroundIdleConcurrency, LatencyReachesAHostThatSendsNoIdleCalls)
{
  HeadlessHost host; // made by MakePlug: the kit's timer runs
  host.SetHost("Ardour");
  host.SetChannels(2, 2);
  host.Reset(48000, 256);
  host.SetParam(kEnableLimiter, 1);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (host.ReportedLatency() != 127 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(host.ReportedLatency(), 127);
  // With idle calls coming, they tell the host; the kit's thread may meet them at any moment.
  for (int i = 0; i < 40; ++i)
  {
    host.SetParam(kEnableLimiter, i % 2);
    host.Idle();
    EXPECT_EQ(host.ReportedLatency(), i % 2 ? 127 : 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(i % 7));
  }
}
} // namespace
