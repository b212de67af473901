#pragma once
// The measurement export as a short text report: settings, the statistics of the first and
// the last log record, and the counters of the alerts that are on. Lines end in CR LF.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/LogRecordList.h"
#include "presets/MeasurementExportSettings.h"

// The report for a log from first to last record ("No Data\r\n" when either is null).
std::string FormatMeasurementSummary(const LogRecord* first, const LogRecord* last, const MeasurementExportSettings& s);
bool WriteMeasurementSummaryLog(std::FILE* file, const LogRecordList::Reader& records,
                                const MeasurementExportSettings& s);

// Spans in tenths of a second. Wall clock: from date and time of day, so a take across
// midnight or days comes out right; -1 when a date is not a valid one.
int64_t WallClockSpanTenths(const LogRecord& first, const LogRecord& last);
// Measured time: the record clock wraps after 24 hours, and a log holds at most 24 hours.
int64_t MeasuredSpanTenths(const LogRecord& first, const LogRecord& last);
