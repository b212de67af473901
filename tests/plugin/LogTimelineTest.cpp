// One live log is one take: a log kept through a reset or restored goes on in time.
#include <filesystem>
#include <string>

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

// Set up at 48 kHz and switched on, as a host starts an instance.
void Start(HeadlessHost& host)
{
  host.Reset(48000, 480);
  host.Activate(true);
}

// Blocks of 10 ms of a steady stereo signal.
void RunBlocks(HeadlessHost& host, int blocks)
{
  std::vector<std::vector<double>> in(2, std::vector<double>(480, 0.01)), out;
  for (int i = 0; i < blocks; ++i)
    host.Process(in, out);
}

// A change from the editor, as the user makes it.
void SetUI(Orvalen3& plug, int idx, double value)
{
  plug.SetParameterValue(idx, plug.GetParam(idx)->ToNormalized(value), true);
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
    Start(host);
    SetUI(plug, reset.param, reset.before);
    RunBlocks(host, 105);
    SetUI(plug, reset.param, reset.after);
    EXPECT_TRUE(plug.mLogRecords.Empty());
    RunBlocks(host, 30);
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

namespace
{
// A record stamped in Timer Mode System reads its own time of day.
void ExpectWallClockTime(const LogRecord& r)
{
  EXPECT_EQ(r.mHours, r.mClockHour);
  EXPECT_EQ(r.mMinutes, r.mClockMinute);
  EXPECT_EQ(r.mSeconds, r.mClockSecond);
  EXPECT_EQ(r.mTenths, r.mClockTenth);
}

// The live log after a change: kept and going on as one take, or a new take from its start.
void ExpectTakeAfterChange(Orvalen3& plug, bool kept, int timerMode)
{
  if (kept)
  {
    ExpectOneTake(plug, 21);
    return;
  }
  auto log = plug.mLogRecords.Read();
  ASSERT_EQ(log.Count(), 11);
  if (timerMode == 0)
    EXPECT_EQ(log[0].TimerTenths(), 0);
  else
    ExpectWallClockTime(log[0]);
}

struct TempFolder
{
  TempFolder()
  {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvalen3-take-XXXXXX").string();
    if (mkdtemp(tmpl.data()))
      path = tmpl;
  }
  ~TempFolder()
  {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};
} // namespace

// Every way a whole set of settings reaches a running instance: the live log goes on only while
// neither "Timer Mode" nor "Channel Config" changes; otherwise a new take starts at zero, as
// when the user changes them.
TEST(LogTimeline, PresetChangingTheTimeBaseStartsANewTake)
{
  enum EPath
  {
    kResetItem,    // the preset menu's reset item: the embedded "Init", every parameter
    kPresetFile,   // a user preset file loaded from the preset menu
    kProgramChange // the host's program change (VST2 effSetProgram) restores the slot
  };
  const struct
  {
    const char* what;
    int param;
    double presetValue, liveValue;
    bool kept;
  } cases[] = {
    {"Timer Mode System -> Elapsed", kTimerMode, 0, 2, false},
    {"Timer Mode Elapsed -> System", kTimerMode, 2, 0, false},
    {"Channel Config 5.1/6.0 -> Stereo", kChannelConfig, 0, 7, false},
    {"neither (Gating mode G10 -> Off)", kGate_mode, 0, 2, true},
  };
  TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  for (const EPath path : {kResetItem, kPresetFile, kProgramChange})
    for (const auto& c : cases)
    {
      // The reset item brings the defaults only.
      if (path == kResetItem && c.presetValue != 0)
        continue;
      SCOPED_TRACE(std::string(path == kResetItem ? "reset item: " : path == kPresetFile ? "preset file: " : "program change: ") + c.what);
      HeadlessHost host;
      auto& plug = host.PlugAs<Orvalen3>();
      Start(host);
      SetUI(plug, c.param, c.presetValue);
      const WDL_String file((folder.path / "take.vrs").string().c_str());
      if (path == kPresetFile)
      {
        ASSERT_TRUE(plug.SavePresetXML(plug, file, WDL_String("Take"), false, false, nullptr));
      }
      if (path == kProgramChange)
        plug.ModifyCurrentPreset("Take");
      SetUI(plug, c.param, c.liveValue);
      RunBlocks(host, 100); // 1 s
      ASSERT_EQ(plug.mLogRecords.Count(), 11);

      switch (path)
      {
      case kResetItem:
        ASSERT_TRUE(plug.ApplyPreset(plug.mPresetStore.mDefaultPreset, false));
        break;
      case kPresetFile:
      {
        WDL_String name;
        ASSERT_TRUE(plug._LoadPresetXML(plug, file, name, false, false, false, false, nullptr));
        break;
      }
      case kProgramChange:
        ASSERT_TRUE(plug.RestorePreset(0));
        break;
      }
      ASSERT_EQ(plug.GetParam(c.param)->Value(), c.presetValue);
      EXPECT_EQ(plug.mLogRecords.Count(), c.kept ? 11 : 0);
      RunBlocks(host, 100);
      ExpectTakeAfterChange(plug, c.kept, plug.GetParam(kTimerMode)->Int());
    }
}
