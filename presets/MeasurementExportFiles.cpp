/*
 * Names export files from the plug-in name, a kind word and a local-time stamp, and writes the
 * automatic export pair. The summary log is written first and the CSV table second, both with
 * kCreateNew, under the first suffix free for both names. A name taken by a race moves the pair on
 * to the next suffix, and a log already written there is removed first. Failures return the path
 * of the file involved through failedPath.
 */
#include "presets/MeasurementExportFiles.h"

#include <filesystem>

#include "presets/MeasurementCSVTable.h"
#include "presets/MeasurementSummaryLog.h"

namespace
{
// The unsuffixed name counts as the first try, so at most 999 numbered suffixes, "-2" to "-1000",
// follow it.
constexpr int kMaxSuffix = 1000;
} // namespace

std::string ExportFileName(const std::string& plugName, const char* kind, std::time_t when)
{
  std::tm local{};
  char stamp[80] = "";
  // If the conversion to local time fails the stamp stays empty and the name ends in "-", as in
  // "name-Log-".
  if (localtime_r(&when, &local))
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return plugName + "-" + kind + "-" + stamp;
}

WriteResult WriteAutomaticExport(const std::string& folder, std::time_t when, const LogRecordList::Reader& records,
                                 const MeasurementExportSettings& s, std::string* failedPath)
{
  const auto fail = [failedPath](const std::string& path, WriteResult r) {
    if (failedPath)
      *failedPath = path;
    return r;
  };
  // One stamp for both names, so the two files of a take sort and pair up.
  const std::string logName = ExportFileName(s.pluginName, "Log", when);
  const std::string csvName = ExportFileName(s.pluginName, "LMData", when);
  // An empty folder fails before any file is touched, and the reported path is then the bare log
  // file name.
  if (folder.empty())
    return fail(logName + ".log", WriteResult(std::errc::no_such_file_or_directory));
  const std::filesystem::path dir(folder);
  const auto taken = [](const WriteResult& r) { return r.Error() == std::errc::file_exists; };
  for (int n = 1; n <= kMaxSuffix; ++n)
  {
    const std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
    const std::string logPath = (dir / (logName + suffix + ".log")).string();
    const std::string csvPath = (dir / (csvName + suffix + ".csv")).string();
    std::error_code ec;
    // exists() with an error code reports false on error instead of throwing. A suffix is skipped
    // when either file of the pair is already present.
    if (std::filesystem::exists(logPath, ec) || std::filesystem::exists(csvPath, ec))
      continue;
    // Each file appears only whole and never over an existing one, which a name taken meanwhile
    // sends on to the next suffix.
    const WriteResult log = WriteWholeFile(
      logPath, [&](std::FILE* f) { return WriteMeasurementSummaryLog(f, records, s); }, EFileWriteMode::kCreateNew);
    // file_exists here means the name was taken after the check; any other error ends the export.
    if (taken(log))
      continue;
    if (!log)
      return fail(logPath, log);
    const WriteResult csv = WriteWholeFile(
      csvPath, [&](std::FILE* f) { return WriteMeasurementCSVTable(f, records, s); }, EFileWriteMode::kCreateNew);
    if (taken(csv))
    {
      // The log for this suffix is removed so it is not left without its table, and the pair moves
      // on together.
      std::filesystem::remove(logPath, ec);
      continue;
    }
    if (!csv)
      return fail(csvPath, csv);
    return {};
  }
  // All suffixes were in use: reported as file_exists against the unsuffixed log path.
  return fail((dir / (logName + ".log")).string(), WriteResult(std::errc::file_exists));
}
