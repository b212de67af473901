#include "presets/MeasurementExportFiles.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "presets/MeasurementCSVTable.h"
#include "presets/MeasurementSummaryLog.h"

namespace
{
struct FileCloser
{
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Creates path only when nothing is there yet ("x": the check and the creation are one step).
File CreateNew(const std::filesystem::path& path)
{
  return File(std::fopen(path.c_str(), "wbx"));
}

bool Close(File file)
{
  return std::fclose(file.release()) == 0;
}

constexpr int kMaxSuffix = 1000;
} // namespace

std::string ExportFileName(const std::string& plugName, const char* kind, std::time_t when)
{
  std::tm local{};
  char stamp[80] = "";
  if (localtime_r(&when, &local))
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return plugName + "-" + kind + "-" + stamp;
}

bool WriteAutomaticExport(const std::string& folder, std::time_t when, const LogRecordList::Reader& records,
                          const MeasurementExportSettings& s)
{
  if (folder.empty())
    return false;
  const std::filesystem::path dir(folder);
  // One stamp for both names, so the two files of a take sort and pair up.
  const std::string logName = ExportFileName(s.pluginName, "Log", when);
  const std::string csvName = ExportFileName(s.pluginName, "LMData", when);
  for (int n = 1; n <= kMaxSuffix; ++n)
  {
    const std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
    const auto logPath = dir / (logName + suffix + ".log");
    const auto csvPath = dir / (csvName + suffix + ".csv");
    std::error_code ec;
    if (std::filesystem::exists(logPath, ec) || std::filesystem::exists(csvPath, ec))
      continue;
    File log = CreateNew(logPath);
    if (!log)
    {
      if (errno == EEXIST)
        continue;
      return false; // no folder, no permission: passed over
    }
    File csv = CreateNew(csvPath);
    if (!csv)
    {
      const bool taken = errno == EEXIST;
      log.reset();
      std::filesystem::remove(logPath, ec);
      if (taken)
        continue;
      return false;
    }
    bool ok = WriteMeasurementSummaryLog(log.get(), records, s);
    ok = Close(std::move(log)) && ok;
    ok = WriteMeasurementCSVTable(csv.get(), records, s) && ok;
    ok = Close(std::move(csv)) && ok;
    return ok;
  }
  return false;
}
