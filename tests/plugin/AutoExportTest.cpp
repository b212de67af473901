/*
 * Checks the measurement exports: the automatic export of a synced take, handed over when the
 * transport next starts; numbering that keeps exports in the same second from replacing each other
 * or other files; manual exports of the live log; and the notice shown when an automatic export
 * fails. The fixture extends AudioPathTest with a fresh temporary folder, set as the plugin's data
 * path and removed afterwards. StartSyncedTake plays with the transport stopped, running and
 * stopped again, so one take sits in the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AudioPathFixture.h"
#include "presets/MeasurementExportFiles.h"

namespace
{
// Full paths are sorted, so for one stamp "LMData" sorts before "Log" and the .csv comes first.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir)
{
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Slurp(const std::filesystem::path& path)
{
  // Binary mode keeps the \r\n line ends the log checks look for.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class AutoExportTest : public AudioPathTest
{
protected:
  AutoExportTest()
  {
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed and
    // afterwards holds the created folder's name. A failure is reported without stopping
    // construction.
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvalen3-export-XXXXXX").string();
    EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    plug.mDataPath.Set(dir.c_str());
  }
  ~AutoExportTest() override
  {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing inside the destructor.
    std::filesystem::remove_all(dir, ec);
  }

  // Stopped, then a take of the given length, then stopped again.
  void StartSyncedTake(double seconds)
  {
    Start();
    SetUI(kSync, 1);
    SetUI(kAutoExportLogCSV, 1);
    host.Transport().mTempo = 120;
    host.Transport().mTransportIsRunning = false;
    // A tenth of a second stopped first, so the take begins at a transport start.
    Play(0.1);
    host.Transport().mTransportIsRunning = true;
    Play(seconds);
    host.Transport().mTransportIsRunning = false;
    Play(0.2);
  }

  std::filesystem::path dir;
};
} // namespace

TEST_F(AutoExportTest, TransportStartExportsThePreviousTake)
{
  StartSyncedTake(1.0); // records at 0.0 to 1.0 s
  host.Idle();
  // The qualified call runs Orvalen3's own export, bypassing virtual dispatch. The first start
  // handed over an empty take, so no file appears.
  plug.Orvalen3::AutoExportMeasurement(); // the first start ended an empty take
  EXPECT_TRUE(FilesIn(dir).empty());

  host.Transport().mTransportIsRunning = true;
  Play(0.5); // the start resets; the new take is measured before the idle tick comes
  EXPECT_TRUE(plug.mAutoExportDue);
  // Half a second gives 6 records, one every 100 ms counting both ends from 0.0 to 0.5 s.
  EXPECT_EQ(plug.LiveLogSize(), 6);
  // The flag is lowered by hand so that only the direct call below writes the export.
  plug.mAutoExportDue = false;
  plug.Orvalen3::AutoExportMeasurement();

  const auto files = FilesIn(dir);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].extension(), ".csv");
  EXPECT_EQ(files[1].extension(), ".log");
  // One stamp for both names.
  const std::string csvName = files[0].stem().string(), logName = files[1].stem().string();
  EXPECT_EQ(csvName.substr(0, 16), "Orvalen3-LMData-");
  EXPECT_EQ(logName.substr(0, 13), "Orvalen3-Log-");
  // The prefixes are 16 and 13 characters long, so what remains of each name is the shared stamp.
  EXPECT_EQ(csvName.substr(16), logName.substr(13));

  const std::string csv = Slurp(files[0]);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 12) << csv; // header and the eleven records of the take
  EXPECT_NE(csv.find("\n00:00:00.0,"), std::string::npos);
  EXPECT_NE(csv.find("\n00:00:01.0,"), std::string::npos);
  const std::string log = Slurp(files[1]);
  EXPECT_NE(log.find("Length:                         00:00:01.0\r\n"), std::string::npos) << log;

  // The live log keeps the new take, and nothing waits any more.
  EXPECT_EQ(plug.LiveLogSize(), 6);
  plug.Orvalen3::AutoExportMeasurement();
  // A further call finds nothing waiting and writes no new pair.
  EXPECT_EQ(FilesIn(dir).size(), 2u);
}

TEST_F(AutoExportTest, ExportsInOneSecondNeverReplaceEachOther)
{
  StartSyncedTake(0.3);
  const LogRecordList::Reader records = plug.mLogRecords.Read();
  const MeasurementExportSettings s = plug.CurrentExportSettings();
  const std::time_t now = std::time(nullptr);
  // Writing twice with the same stamp forces the second pair onto a numbered name.
  ASSERT_TRUE(WriteAutomaticExport(dir.string(), now, records, s));
  // Someone else's file under the next name: the pair skips it rather than replace it.
  const std::string base = ExportFileName("Orvalen3", "LMData", now);
  std::ofstream(dir / (base + "-2.csv")) << "keep";
  ASSERT_TRUE(WriteAutomaticExport(dir.string(), now, records, s));
  const auto files = FilesIn(dir);
  // Five files: the first pair, the foreign -2.csv and the -3 pair.
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(Slurp(dir / (base + "-2.csv")), "keep");
  EXPECT_TRUE(std::filesystem::exists(dir / (base + "-3.csv")));
  EXPECT_TRUE(std::filesystem::exists(dir / (ExportFileName("Orvalen3", "Log", now) + "-3.log")));
  // A folder named with its trailing separator gives the same paths.
  ASSERT_TRUE(WriteAutomaticExport(dir.string() + "/", now, records, s));
  EXPECT_TRUE(std::filesystem::exists(dir / (base + "-4.csv")));
  // No data folder: nothing written, nothing created.
  EXPECT_FALSE(WriteAutomaticExport((dir / "missing").string(), now, records, s));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(AutoExportTest, ManualExportsWriteTheLiveLog)
{
  StartSyncedTake(0.3);
  const auto csvPath = dir / "by-hand.csv";
  const auto logPath = dir / "by-hand.log";
  EXPECT_TRUE(plug.ExportMeasurementCSV(WDL_String(csvPath.c_str())));
  EXPECT_TRUE(plug.ExportMeasurementLog(WDL_String(logPath.c_str())));
  const std::string csv = Slurp(csvPath);
  // A 0.3 s take gives a header and four records, at 0.0, 0.1, 0.2 and 0.3 s.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5) << csv;
  EXPECT_EQ(Slurp(logPath).substr(0, 39), "--- Orvalen3 LogFile ----------------\r\n");
  // A missing folder or an empty path makes the export return false.
  EXPECT_FALSE(plug.ExportMeasurementCSV(WDL_String((dir / "no" / "such.csv").c_str())));
  EXPECT_FALSE(plug.ExportMeasurementCSV(WDL_String("")));
  EXPECT_EQ(plug.ExportFileNameNow("Log").substr(0, 13), "Orvalen3-Log-");
}

TEST_F(AutoExportTest, AFailedAutomaticExportIsToldToTheEditor)
{
  StartSyncedTake(0.5);
  host.Transport().mTransportIsRunning = true;
  Play(0.2); // this start hands the take over
  // The data path points at a missing folder only after the handover, so the export itself fails.
  plug.mDataPath.Set((dir / "missing").c_str());
  plug.Orvalen3::AutoExportMeasurement();
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  ASSERT_TRUE(plug.mSaveNoticeDue);
  const std::string notice = plug.mSaveNotice;
  // The notice must begin with the log's path and end with the system's text for a missing folder.
  EXPECT_EQ(notice.rfind("Could not save \"" + (dir / "missing" / "Orvalen3-Log-").string(), 0), 0u) << notice;
  EXPECT_NE(notice.find(".log\": " + std::make_error_code(std::errc::no_such_file_or_directory).message() + "."),
            std::string::npos)
    << notice;
}
