// The plug-in's measurement exports: by hand to a chosen path, and automatically into the
// data folder for the take that a transport start ended.
#include <ctime>
#include <mutex>

#include "kit/WholeFileWrite.h"
#include "plugin/Orvalen3.h"
#include "presets/MeasurementCSVTable.h"
#include "presets/MeasurementExportFiles.h"
#include "presets/MeasurementSummaryLog.h"

MeasurementExportSettings Orvalen3::CurrentExportSettings()
{
  MeasurementExportSettings s;
  const int unit = mUnitMode;
  const char* label = unit >= 0 && unit < 5 ? mUnitLabels[unit] : nullptr;
  s.unit = label ? label : "";
  s.truePeakLabel = mTruePeakLabel ? mTruePeakLabel : "";
  s.refOffset = mRefOffset;
  s.gateMode = mGateMode;
  s.peakMode = mTruePeakMode;
  s.measurementMode = mMeasurementMode;
  s.loudnessTarget = mLoudnessTarget;
  s.peakTarget = mPeakLimit;
  s.decimalComma = mExportDecimalFormat != 0;
  s.semicolon = mExportCSVSeparator == 1;
  const std::atomic<int>* switches[kNumCSVColumns] = {
    &mCSVExportIL,     &mCSVExportSL,      &mCSVExportML,     &mCSVExportLRA,      &mCSVExportPxR,
    &mCSVExportTP,     &mCSVExportPK,      &mCSVExportSLMAX,  &mCSVExportMLMAX,    &mCSVExportLRALOW,
    &mCSVExportLRAHIG, &mCSVExportTPMAX,   &mCSVExportPKMAX,  &mCSVExportAlertLM,  &mCSVExportAlertLRA,
    &mCSVExportTPOVER, &mCSVExportPKOVER,  &mCSVExportMARKED, &mCSVExportDIALPRESENT};
  for (int c = 0; c < kNumCSVColumns; ++c)
    s.columns[static_cast<size_t>(c)] = switches[c]->load() != 0;
  {
    // Each alert's mode and level as one parameter change left them.
    std::lock_guard<WDL_Mutex> lock(mProcessLock);
    for (size_t a = 0; a < mAlerts.size(); ++a)
      s.alerts[a] = ExportAlert{mAlerts[a].mode, mAlerts[a].level, mAlerts[a].Count()};
  }
  s.pluginName = GetPluginName();
  WDL_String version;
  GetPluginVersionStr(version);
  s.versionText = std::string("V") + version.Get() + " Build: " + __DATE__;
  return s;
}

WriteResult Orvalen3::ExportMeasurementCSV(const WDL_String& path, EFileWriteMode mode)
{
  std::lock_guard<std::recursive_mutex> files(mLogFileLock);
  const MeasurementExportSettings s = CurrentExportSettings();
  // The view fixes the rows: records appended meanwhile wait for the next export, and a
  // reset meanwhile leaves them in place until the view is gone.
  const LogRecordList::Reader records = mLogRecords.Read();
  return WriteWholeFile(path.Str(), [&](std::FILE* f) { return WriteMeasurementCSVTable(f, records, s); }, mode);
}

WriteResult Orvalen3::ExportMeasurementLog(const WDL_String& path, EFileWriteMode mode)
{
  std::lock_guard<std::recursive_mutex> files(mLogFileLock);
  const MeasurementExportSettings s = CurrentExportSettings();
  const LogRecordList::Reader records = mLogRecords.Read();
  return WriteWholeFile(path.Str(), [&](std::FILE* f) { return WriteMeasurementSummaryLog(f, records, s); }, mode);
}

std::string Orvalen3::ExportFileNameNow(const char* kind) const
{
  return ExportFileName(GetPluginName(), kind, std::time(nullptr));
}

void Orvalen3::AutoExportMeasurement()
{
  // Runs on the kit's thread: editor exports and state work on the main thread wait their turn.
  std::lock_guard<std::recursive_mutex> files(mLogFileLock);
  // The export describes the take that ended, with its alert counters; an empty take was
  // never handed over.
  std::optional<ExportTake::Take> take = mExportTake.Release();
  if (!take)
    return;
  MeasurementExportSettings s = CurrentExportSettings();
  for (size_t a = 0; a < s.alerts.size(); ++a)
    s.alerts[a].count = take->alertCounts[a];
  std::string failed;
  const WriteResult written = WriteAutomaticExport(mDataPath.Get(), std::time(nullptr), take->records, s, &failed);
  ReportSaveFailure(failed, written);
}
