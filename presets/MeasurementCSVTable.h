#pragma once
// The measurement export as a delimited table: one row per 100 ms log record, the columns
// chosen by the "CSV Export" switches, numbers in the "C" locale.
#include <cstdio>
#include <string>

#include "engine/LogRecordList.h"
#include "presets/MeasurementExportSettings.h"

// The header line, "\n" included.
std::string MeasurementCSVHeader(const MeasurementExportSettings& s);
// One row, "\n" included, replacing line.
void FormatMeasurementCSVRow(std::string& line, const LogRecord& r, const MeasurementExportSettings& s);
// The whole table, or "No Data\r\n" for no records. False when a write failed.
bool WriteMeasurementCSVTable(std::FILE* file, const LogRecordList::Reader& records,
                              const MeasurementExportSettings& s);
