/*
 * Checks the CSV table and summary-log writers. It covers headers and rows for every column, the
 * dial columns under gating mode 3, unit, offset, separator and decimal-comma choices, numbers
 * written in the C locale, and summary text across midnight, with alerts and unit suffixes.
 * MakeRecord builds one record with fixed levels and alert flags at a position given in tenths.
 * Settings and Only choose the unit, offset, gating mode and columns, and Written runs a writer
 * into an in-memory stream and returns its bytes.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "presets/MeasurementCSVTable.h"
#include "presets/MeasurementSummaryLog.h"

namespace
{
// The tenths split into hours, minutes, seconds and tenths. For example, 36612 gives 36612/36000 =
// 1 h, 36612/600 = 61 % 60 = 1 min, 3661 % 60 = 1 s and 2 tenths, which is 01:01:01.2.
LogRecord MakeRecord(int tenths)
{
  LogRecord r;
  r.mGatingMode = 2;
  r.mIL = -23.0;
  r.mILProgram = -24.0;
  r.mSL = -22.5;
  r.mSLMax = -20.0;
  r.mML = -21.0;
  r.mMLMax = -18.0;
  r.mLRA = 7.0;
  r.mLRAProgram = 8.0;
  r.mLRALow = -30.0;
  r.mLRAHigh = -23.0;
  r.mPLR = 10.0;
  r.mPSR = 9.0;
  r.mPSRMin = 6.0;
  r.mPeakMax = -0.8;
  r.mTruePeakMax = -0.5;
  r.mPeak = -1.5;
  r.mTruePeak = -1.0;
  r.mHours = tenths / 36000;
  r.mMinutes = tenths / 600 % 60;
  r.mSeconds = tenths / 10 % 60;
  r.mTenths = tenths % 10;
  r.mYear = 2026;
  r.mMonth = 12;
  r.mDay = 13;
  r.mClockHour = 14;
  r.mDialogPercent = 42.4;
  r.mDialogPresence = 1;
  r.mAlertILMin = 1;
  r.mAlertILProgramMax = 1;
  r.mAlertMLMax = 1;
  r.mAlertLRAProgramMin = 1;
  r.mAlertPSRMin = 1;
  r.mAlertPeakMax = 1;
  r.mMarked = 1;
  return r;
}

// The fixed version text is the one the summary golden expects in its header.
MeasurementExportSettings Settings(const char* unit = "LU", double offset = 0.0, int gate = 2)
{
  MeasurementExportSettings s;
  s.unit = unit;
  s.refOffset = offset;
  s.gateMode = gate;
  s.columns.fill(true);
  s.versionText = "V3.1.0 Build: Jan  5 2027";
  return s;
}

// open_memstream sets data and size only when the stream is flushed or closed, so the stream is
// closed before the bytes are copied out and the buffer freed.
std::string Written(bool (*write)(std::FILE*, const LogRecordList::Reader&, const MeasurementExportSettings&),
                    LogRecordList& log, const MeasurementExportSettings& s)
{
  char* data = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&data, &size);
  EXPECT_TRUE(write(f, log.Read(), s));
  std::fclose(f);
  std::string text(data, size);
  std::free(data);
  return text;
}

std::string Table(LogRecordList& log, const MeasurementExportSettings& s)
{
  return Written(&WriteMeasurementCSVTable, log, s);
}

// Takes the settings by value and leaves exactly one column on.
MeasurementExportSettings Only(ECSVColumn column, MeasurementExportSettings s)
{
  s.columns.fill(false);
  s.columns[column] = true;
  return s;
}
} // namespace

TEST(MeasurementCSVTable, EmptyLogIsNoDataAlone)
{
  LogRecordList log(16);
  // Both writers give only this line for an empty log, ending in CRLF, while table rows end in a
  // bare LF.
  EXPECT_EQ(Table(log, Settings()), "No Data\r\n");
  EXPECT_EQ(Written(&WriteMeasurementSummaryLog, log, Settings()), "No Data\r\n");
}

TEST(MeasurementCSVTable, AllColumnsGolden)
{
  LogRecordList log(16);
  log.AddCopy(MakeRecord(15));
  log.AddCopy(MakeRecord(36000 + 600 + 10 + 2));
  // Under gating mode 2, IL Max and LRA Min read 0 although the record's program-max and
  // LRA-program-min flags are set. Those flags show up in the dial test below.
  EXPECT_EQ(Table(log, Settings()),
            "Time,IL (LUFS),SL (LUFS),ML (LUFS),LRA (LU),PLR (LU),PSR (LU),TP (dBTP),Peak (dBFS),SL Max (LUFS),"
            "ML Max (LUFS),LRA Low (LUFS),LRA High (LUFS),TP Max (dBTP),Peak Max (dBFS),IL Min,IL Max,SL Min,SL Max,"
            "ML Min,ML Max,LRA Min,PLR Min,PSR Min,TP Over,Peak Over,Marked,Dialog,\n"
            "00:00:01.5,-23.0,-22.5,-21.0,7.0,10.0,9.0,-1.0,-1.5,-20.0,-18.0,-30.0,-23.0,-0.5,-0.8,"
            "1,0,0,0,0,1,0,0,1,0,1,1,1,\n"
            "01:01:01.2,-23.0,-22.5,-21.0,7.0,10.0,9.0,-1.0,-1.5,-20.0,-18.0,-30.0,-23.0,-0.5,-0.8,"
            "1,0,0,0,0,1,0,0,1,0,1,1,1,\n");
}

TEST(MeasurementCSVTable, DialColumnsGolden)
{
  LogRecordList log(16);
  log.AddCopy(MakeRecord(15));
  MeasurementExportSettings s = Settings("LK", 0.0, 3);
  s.columns.fill(false);
  s.columns[kCSVColIL] = s.columns[kCSVColLRA] = s.columns[kCSVColAlertLM] = s.columns[kCSVColAlertLRA] = true;
  // Under gating mode 3 the plain fields fill the dial columns and the program fields fill the
  // plain ones: IL Dial is mIL (-23.0) and IL is mILProgram (-24.0). Likewise, the IL Min flag
  // lands under IL Dial Min and the LRA-program-min flag under LRA Min.
  EXPECT_EQ(Table(log, s),
            "Time,IL Dial (LKFS),IL (LKFS),LRA Dial (LK),LRA (LK),IL Dial Min,IL Dial Max,IL Min,IL Max,SL Min,SL Max,"
            "ML Min,ML Max,LRA Dial Min,LRA Min,PLR Min,PSR Min,\n"
            "00:00:01.5,-23.0,-24.0,7.0,8.0,1,0,0,1,0,0,0,1,0,1,0,1,\n");
  // The other gating modes: six loudness alert columns, not eight.
  s.gateMode = 1;
  EXPECT_EQ(MeasurementCSVHeader(s), "Time,IL (LKFS),LRA (LK),IL Min,IL Max,SL Min,SL Max,ML Min,ML Max,LRA Min,"
                                     "PLR Min,PSR Min,\n");
}

TEST(MeasurementCSVTable, UnitsOffsetSeparatorAndDecimalComma)
{
  struct Case
  {
    const char* unit;
    double offset;
    bool comma, semicolon;
    ECSVColumn column;
    const char* expected;
  };
  // With an offset the value is shown relative to it and the header drops FS: IL -23.0 - (-23.0) =
  // 0.0 LU, and LRA Low -30.0 - (-23.0) = -7.0 LK.
  const Case cases[] = {
    {"LU", 0.0, false, false, kCSVColIL, "Time,IL (LUFS),\n00:00:01.5,-23.0,\n"},
    {"LU", -23.0, false, false, kCSVColIL, "Time,IL (LU),\n00:00:01.5,0.0,\n"},
    {"dB", 0.0, false, false, kCSVColSL, "Time,SL (dBFS),\n00:00:01.5,-22.5,\n"},
    {"LK", -23.0, false, false, kCSVColLRALOW, "Time,LRA Low (LK),\n00:00:01.5,-7.0,\n"},
    // Ranges and peaks are written as stored, whatever the offset.
    {"LU", -23.0, false, false, kCSVColLRA, "Time,LRA (LU),\n00:00:01.5,7.0,\n"},
    {"LU", -23.0, false, false, kCSVColTPMAX, "Time,TP Max (dBTP),\n00:00:01.5,-0.5,\n"},
    {"LU", -23.0, false, false, kCSVColPK, "Time,Peak (dBFS),\n00:00:01.5,-1.5,\n"},
    {"LU", 0.0, false, true, kCSVColIL, "Time;IL (LUFS);\n00:00:01.5;-23.0;\n"},
    {"LU", 0.0, true, true, kCSVColIL, "Time;IL (LUFS);\n00:00:01,5;-23,0;\n"},
    // A decimal comma never shares the comma as separator.
    {"LU", 0.0, true, false, kCSVColIL, "Time;IL (LUFS);\n00:00:01,5;-23,0;\n"},
  };
  for (const Case& c : cases)
  {
    LogRecordList log(4);
    log.AddCopy(MakeRecord(15));
    MeasurementExportSettings s = Only(c.column, Settings(c.unit, c.offset));
    s.decimalComma = c.comma;
    s.semicolon = c.semicolon;
    EXPECT_EQ(Table(log, s), c.expected) << c.unit << " " << c.offset << " " << c.comma << c.semicolon;
  }
}

TEST(MeasurementCSVTable, ExtremeValuesAreWrittenWholeInTheCLocale)
{
  // A comma-decimal user locale must not leak into the table.
  char big[400];
  // Taken before the locale is switched, so this is the reference text with a decimal point.
  std::snprintf(big, sizeof big, "%.1f", 1e308); // printf's own digits, in the "C" locale
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  // The locale may be missing on the machine; the flag only goes into the failure message, and the
  // check runs either way.
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  LogRecord r = MakeRecord(15);
  r.mIL = 1e308;
  r.mSL = -144.0;
  r.mTruePeak = -1e308;
  LogRecordList log(4);
  log.AddCopy(r);
  MeasurementExportSettings s = Settings("LU", -23.0);
  s.columns.fill(false);
  s.columns[kCSVColIL] = s.columns[kCSVColSL] = s.columns[kCSVColTP] = true;
  const std::string table = Table(log, s);
  // The previous locale is restored before the check so later tests run as before.
  std::setlocale(LC_NUMERIC, saved.c_str());
  // SL becomes -144.0 - (-23.0) = -121.0. Adding 23 to 1e308 leaves the same double, and TP is a
  // peak, written as stored.
  EXPECT_EQ(table, "Time,IL (LU),SL (LU),TP (dBTP),\n00:00:01.5," + std::string(big) + ",-121.0,-" + big + ",\n")
    << german;
}

TEST(MeasurementSummaryLog, GoldenAcrossMidnightWithAlerts)
{
  // Wall clock runs from 23:59:59.5 on the last day of the year to 00:00:02.0 on the next, which
  // is 2.5 s. The measured times, tenths 0 and 25, also give 2.5 s.
  LogRecord first = MakeRecord(0);
  first.mYear = 2026, first.mMonth = 12, first.mDay = 31;
  first.mClockHour = 23, first.mClockMinute = 59, first.mClockSecond = 59, first.mClockTenth = 5;
  LogRecord last = MakeRecord(25);
  last.mYear = 2027, last.mMonth = 1, last.mDay = 1;
  last.mClockHour = 0, last.mClockMinute = 0, last.mClockSecond = 2, last.mClockTenth = 0;
  last.mIL = -23.0;
  MeasurementExportSettings s = Settings("LU", -23.0);
  s.peakMode = 1;
  s.loudnessTarget = -23.0;
  s.peakTarget = -1.0;
  // The printed alerts show each entry's second member as its level and its third as its count: IL
  // Max at -22.0 relative to -23.0 is 1.0 LU with count 3.
  s.alerts[kAlertILMax] = {1, -22.0, 3};
  s.alerts[kAlertTPMax] = {2, -1.0, 1};
  s.alerts[kAlertILDialMin] = {1, -30.0, 9}; // Dial only: not listed in G10
  s.alerts[kAlertDialogMin] = {1, 50.0, 2};
  EXPECT_EQ(FormatMeasurementSummary(&first, &last, s),
            "--- Orvalen3 LogFile ----------------\r\n"
            "\r\n"
            "Vantrelo Orvalen3\r\n"
            "Version V3.1.0 Build: Jan  5 2027\r\n"
            "\r\n"
            "--- Settings ------------------------\r\n"
            "\r\n"
            "Gating mode                      : Program G10\r\n"
            "Peak mode                        : TruePeak\r\n"
            "Measurement mode                 : SUM\r\n"
            "Target Integrated Loudness (IL)  : -23.0 dBFS\r\n"
            "Target Peak Max                  : -1.0 dBTP\r\n"
            "\r\n"
            "--- Statistics ------------------------\r\n"
            "\r\n"
            "Start time:     2026-12-31      23:59:59.5\r\n"
            "End time:       2027-01-01      00:00:02.0\r\n"
            "Duration:                       00:00:02.5\r\n"
            "Length:                         00:00:02.5\r\n"
            "\r\n"
            "Integrated Loudness (IL)         : 0.0 LU\r\n"
            "Max Short Term Loudness (Max SL) : 3.0 LU\r\n"
            "Max Momentary Loudness (Max ML)  : 5.0 LU\r\n"
            "Loudness Range (LRA)             : 7.0 LU\r\n"
            "PLR                              : 10.0 LU\r\n"
            "PSR Min                          : 6.0 LU\r\n"
            "True-Peak Max                    : -0.5 dBTP\r\n"
            "Peak Max                         : -0.8 dBFS\r\n"
            "\r\n"
            "--- Alerts ----------------------\r\n"
            "\r\n"
            "IL Max                             : 3 (1.0 LU)\r\n"
            "True-Peak Max                      : 1 (-1.0 dBTP)\r\n"
            "Dialog Percentage                  : 2 (50 %)\r\n");
}

TEST(MeasurementSummaryLog, DialLinesAndAbsoluteUnits)
{
  LogRecord r = MakeRecord(15);
  MeasurementExportSettings s = Settings("LK", 0.0, 3);
  s.alerts[kAlertILDialMin] = {2, -30.0, 4};
  s.alerts[kAlertLRADialMin] = {1, 5.0, 0};
  // The same record is first and last, so both spans are 00:00:00.0. The dialog percent of 42.4 is
  // printed as 42 %, and an alert with count 0 is still listed.
  const std::string text = FormatMeasurementSummary(&r, &r, s);
  for (const char* line :
       {"Gating mode                      : Dialog\r\n", "Integrated Loudness (IL Dial)    : -23.0 LKFS\r\n",
        "Integrated Loudness (IL)         : -24.0 LKFS\r\n", "Loudness Range (LRA Dial)        : 7.0 LK\r\n",
        "Loudness Range (LRA)             : 8.0 LK\r\n", "Dialog Percentage                : 42 %\r\n",
        "IL Dial Min                        : 4 (-30.0 LKFS)\r\n", "LRA Dial Min                       : 0 (5.0 LK)\r\n",
        "Duration:                       00:00:00.0\r\n", "Length:                         00:00:00.0\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // With every alert off the section is its heading and one empty line.
  s.alerts = {};
  const std::string quiet = FormatMeasurementSummary(&r, &r, s);
  const std::string tail = "--- Alerts ----------------------\r\n\r\n";
  EXPECT_EQ(quiet.substr(quiet.size() - tail.size()), tail);
}

TEST(MeasurementSummaryLog, SpansAcrossDaysAndTheClockWrap)
{
  LogRecord a = MakeRecord(0), b = MakeRecord(0);
  a.mYear = 2024, a.mMonth = 2, a.mDay = 28, a.mClockHour = 22;
  b.mYear = 2024, b.mMonth = 3, b.mDay = 1, b.mClockHour = 1; // leap day between
  // 22:00 on Feb 28 to 01:00 on Mar 1 in 2024 is 2 h + 24 h (Feb 29) + 1 h = 27 h, counted in
  // tenths.
  EXPECT_EQ(WallClockSpanTenths(a, b), (24 + 3) * 36000);
  b.mMonth = 13;
  // An impossible month makes the wall span -1.
  EXPECT_EQ(WallClockSpanTenths(a, b), -1);
  // The measured clock wraps after 23:59:59.9.
  a.mHours = 23, a.mMinutes = 59, a.mSeconds = 59;
  b.mHours = 0, b.mMinutes = 0, b.mSeconds = 1;
  // 23:59:59.0 to 00:00:01.0 is 2 s, so 20 tenths.
  EXPECT_EQ(MeasuredSpanTenths(a, b), 20);
  // A clock set back gives no negative duration: the measured span stands in.
  LogRecord first = a, last = b;
  first.mYear = last.mYear = 2026, first.mMonth = last.mMonth = 5, first.mDay = last.mDay = 1;
  // The wall clock moves back one hour, so Duration shows the measured 2.0 s.
  first.mClockHour = 3, last.mClockHour = 2;
  EXPECT_NE(FormatMeasurementSummary(&first, &last, Settings()).find("Duration:                       00:00:02.0\r\n"),
            std::string::npos);
  // A huge wall span is written whole.
  last.mYear = 9999;
  // Thousands of years of hours make the hour field much wider than two digits. Both clocks stand
  // on whole hours, so the line still ends in ":00:00.0".
  const std::string text = FormatMeasurementSummary(&first, &last, Settings());
  const size_t at = text.find("Duration:");
  ASSERT_NE(at, std::string::npos);
  const std::string line = text.substr(at, text.find("\r\n", at) - at);
  EXPECT_GT(line.size(), 32u + 12u) << line;
  EXPECT_EQ(line.substr(line.size() - 8), ":00:00.0") << line;
}
