// One live log is one take: a log kept through a reset or restored goes on in time.
#include <gtest/gtest.h>

#include "AudioPathFixture.h"
#include "engine/LogRecord.h"
#include "presets/MeasurementSummaryLog.h"

namespace
{
std::vector<int64_t> Times(Orvalen3& plug)
{
  std::vector<int64_t> times;
  auto log = plug.mLogRecords.Read();
  for (int i = 0; i < log.Count(); ++i)
    times.push_back(log[i].TimerTenths());
  return times;
}

// 0, 1, 2, ... tenths: one record per 100 ms of audio, no step back and no gap.
void ExpectOneTake(Orvalen3& plug, size_t records)
{
  const std::vector<int64_t> times = Times(plug);
  ASSERT_EQ(times.size(), records);
  for (size_t i = 0; i < times.size(); ++i)
    EXPECT_EQ(times[i], static_cast<int64_t>(i)) << "record " << i;
}
} // namespace

// Applied 50 ms into a step: the next record still falls a full step after the newest one.
TEST_F(AudioPathTest, PresetAppliedWhileMeasuringContinuesTheElapsedTime)
{
  Start(48000, 480);
  Play(2.05);
  ASSERT_TRUE(plug.ApplyPreset(*plug.FindPreset("EBU R128 LUFS +18"), true));
  Play(1.0);
  ExpectOneTake(plug, 31);
  auto log = plug.mLogRecords.Read();
  const std::string summary = FormatMeasurementSummary(&log[0], &log[log.Count() - 1], plug.CurrentExportSettings());
  EXPECT_NE(summary.find("00:00:03.0"), std::string::npos) << summary;
}

// A clearing reset starts the time at zero again.
TEST(LogTimeline, ClearingResetsStartTheTimeAtZero)
{
  const struct
  {
    const char* what;
    int param;
    double before, after;
  } resets[] = {{"Reset", kMeterReset, 0, 1}, {"Channel Config", kChannelConfig, 0, 7}, {"Timer Mode", kTimerMode, 2, 0}};
  for (const auto& reset : resets)
  {
    SCOPED_TRACE(reset.what);
    HeadlessHost host;
    auto& plug = host.PlugAs<Orvalen3>();
    host.Reset(48000, 480);
    host.Activate(true);
    const auto setUI = [&](int idx, double v) { plug.SetParameterValue(idx, plug.GetParam(idx)->ToNormalized(v), true); };
    setUI(reset.param, reset.before);
    std::vector<std::vector<double>> in(2, std::vector<double>(480, 0.01)), out;
    for (int i = 0; i < 105; ++i)
      host.Process(in, out);
    setUI(reset.param, reset.after);
    EXPECT_TRUE(plug.mLogRecords.Empty());
    for (int i = 0; i < 30; ++i)
      host.Process(in, out);
    ExpectOneTake(plug, 4);
  }
}

// Restored before the host's set-up and its first audio (as a project loads), or while running.
TEST(LogTimeline, RestoredLogGoesOnFromItsNewestRecord)
{
  HeadlessHost a;
  a.Reset(48000, 480);
  a.Activate(true);
  std::vector<std::vector<double>> in(2, std::vector<double>(480, 0.01)), out;
  for (int i = 0; i < 205; ++i) // 2.05 s
    a.Process(in, out);
  IByteChunk chunk;
  ASSERT_TRUE(a.SaveState(chunk));
  ASSERT_EQ(Times(a.PlugAs<Orvalen3>()).size(), 21u);

  for (const bool setUpAfterRestore : {true, false})
  {
    SCOPED_TRACE(setUpAfterRestore ? "restore, then set-up" : "set-up, audio, then restore");
    HeadlessHost b;
    auto& plug = b.PlugAs<Orvalen3>();
    if (!setUpAfterRestore)
    {
      b.Reset(48000, 480);
      b.Activate(true);
      for (int i = 0; i < 5; ++i)
        b.Process(in, out);
    }
    ASSERT_TRUE(b.RestoreState(chunk));
    if (setUpAfterRestore)
    {
      b.Reset(44100, 441);
      b.Activate(true);
    }
    const int block = setUpAfterRestore ? 441 : 480;
    std::vector<std::vector<double>> bin(2, std::vector<double>(static_cast<size_t>(block), 0.01));
    for (int i = 0; i < 100; ++i) // 1 s
      b.Process(bin, out);
    const std::vector<int64_t> times = Times(plug);
    ASSERT_GE(times.size(), 30u);
    for (size_t i = 1; i < times.size(); ++i)
      EXPECT_EQ(times[i], times[i - 1] + 1) << "record " << i;
    EXPECT_EQ(times[20], 20);
  }
}
