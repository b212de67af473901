#pragma once
// Names and files of the measurement exports: "<plug-in>-<kind>-<YYYYmmdd-HHMMSS>" of the
// local time, and the automatic export of a summary and a table into the data folder.
#include <ctime>
#include <string>

#include "engine/LogRecordList.h"
#include "kit/WholeFileWrite.h"
#include "presets/MeasurementExportSettings.h"

// "Orvalen3-LMData-20270105-093000" for the kind word "LMData".
std::string ExportFileName(const std::string& plugName, const char* kind, std::time_t when);

// Writes "<name>.log" (kind "Log") and "<name>.csv" (kind "LMData") into folder, both with
// the stamp of when. An existing file is never replaced: the pair takes the first free
// suffix "-2", "-3", ... instead. Each file appears only whole. The folder is not created.
// False, with the reason and the file that failed (failedPath), when a file could not be
// written in full.
WriteResult WriteAutomaticExport(const std::string& folder, std::time_t when, const LogRecordList::Reader& records,
                                 const MeasurementExportSettings& s, std::string* failedPath = nullptr);
