// Every save on a full disk: the old file stays byte for byte, no temporary file is left, and
// the failure says why.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/LogRecordList.h"
#include "file_support/SmallDisk.h"
#include "kit/HeadlessHost.h"
#include "plugin/Orvalen3.h"
#include "plugin/TempDataHome.h"
#include "presets/ColorSchemeFiles.h"
#include "presets/MeasurementExportFiles.h"

using FullDiskSaves = TempDataHome;
namespace fs = std::filesystem;

namespace
{
// Larger than the limit as a table and as a summary.
void FillLiveLog(Orvalen3& plug)
{
  // Storage is prepared before any record is added to the live log.
  plug.mLogRecords.PrepareStorage();
  LogRecord record;
  record.mIL = -23.0;
  // Tenths run 0..9 and seconds 0..4, giving five seconds of consecutive tenths; for example, i =
  // 23 gives 2.3 s.
  for (int i = 0; i < 50; ++i)
  {
    record.mTenths = i % 10;
    record.mSeconds = i / 10;
    plug.mLogRecords.AddCopy(record);
  }
}

// Runs save in a child on a disk that takes 16 bytes per file; the instance is made there.
std::string SaveOnFullDisk(const std::function<WriteResult(Orvalen3&)>& save)
{
  return small_disk::Run(16, [&] {
    HeadlessHost host;
    auto& plug = host.PlugAs<Orvalen3>();
    FillLiveLog(plug);
    const WriteResult r = save(plug);
    // Success becomes "written" and failure becomes the reason text, so the caller can compare one
    // string for both outcomes.
    return r ? std::string("written") : r.Reason();
  });
}
} // namespace

TEST_F(FullDiskSaves, OldFilesStayWholeAndTheReasonIsGiven)
{
  const fs::path out = mRoot / "out";
  fs::create_directories(out);
  const std::string target = (out / "default.vrs").string();
  const WDL_String path(target.c_str());
  struct Case
  {
    const char* what;
    std::function<WriteResult(Orvalen3&)> save;
  };
  // Every case writes to the same target. The default-preset case is given the directory, and the
  // checks below expect it to write default.vrs there.
  const Case cases[] = {
    {"preset", [&](Orvalen3& p) { return p.SavePresetXML(p, path, WDL_String("Mine"), false, false, nullptr); }},
    {"default preset",
     [&](Orvalen3& p) { return p.SaveDefaultPreset(p, WDL_String(out.string().c_str()), false, false, nullptr); }},
    {"readout colours", [&](Orvalen3& p) { return SaveReadoutColors(p, target.c_str()); }},
    {"loudness-meter colours", [&](Orvalen3& p) { return SaveLoudnessMeterColors(p, target.c_str()); }},
    {"peak-meter colours", [&](Orvalen3& p) { return SavePeakMeterColors(p, target.c_str()); }},
    {"CSV export", [&](Orvalen3& p) { return p.ExportMeasurementCSV(path); }},
    {"summary log", [&](Orvalen3& p) { return p.ExportMeasurementLog(path); }},
  };
  // Compared as text because Reason() gives a message string and not an error code.
  const std::string tooLarge = std::make_error_code(std::errc::file_too_large).message();
  for (const Case& c : cases)
  {
    const std::string old = "old and good";
    // The old content is written again before each case, so every save starts from the same file.
    small_disk::WriteAll(target, old);
    EXPECT_EQ(SaveOnFullDisk(c.save), tooLarge) << c.what;
    EXPECT_EQ(small_disk::ReadAll(target), old) << c.what;
    // A listing with only the target shows that no temporary file is left next to it.
    EXPECT_EQ(small_disk::Names(out), std::vector<std::string>{"default.vrs"}) << c.what;
    // With room the same save goes through.
    HeadlessHost host;
    auto& plug = host.PlugAs<Orvalen3>();
    FillLiveLog(plug);
    const WriteResult r = c.save(plug);
    EXPECT_TRUE(r) << c.what << ": " << r.Reason();
    EXPECT_GT(small_disk::ReadAll(target).size(), 16u) << c.what;
  }
}

TEST_F(FullDiskSaves, AutomaticExportLeavesNoHalfFile)
{
  const fs::path out = mRoot / "auto";
  fs::create_directories(out);
  const std::string said = small_disk::Run(16, [&] {
    HeadlessHost host;
    auto& plug = host.PlugAs<Orvalen3>();
    FillLiveLog(plug);
    std::string failed;
    const WriteResult r =
      WriteAutomaticExport(out.string(), std::time(nullptr), plug.mLogRecords.Read(), plug.CurrentExportSettings(), &failed);
    // Reports the extension of the file that failed together with the reason.
    return r ? std::string("written") : fs::path(failed).extension().string() + " " + r.Reason();
  });
  EXPECT_EQ(said, ".log " + std::make_error_code(std::errc::file_too_large).message());
  // Nothing is left in the directory, not even a finished file from before the failure.
  EXPECT_TRUE(small_disk::Names(out).empty());
}
