/*
 * Composes the text summary of a log and works out its durations. The header, settings, statistics
 * and alert sections are appended in a fixed order, all lines ending in CR LF. Statistics read the
 * start and end stamps from the first and last records, and the loudness values from the last
 * record alone. The spans are computed in tenths of a second, both from the wall-clock date and
 * time and from the measured timer.
 */
#include "presets/MeasurementSummaryLog.h"

#include <array>
#include <chrono>
#include <cstdarg>

#include "presets/CLocaleNumbers.h"

namespace
{
// Tenths of a second in a day: 24 * 3600 * 10.
constexpr int64_t kDayTenths = 864000;

// printf for formats that take only ints and texts (no locale enters), sized to fit.
void Printf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Two passes: the first vsnprintf measures the text, and the second writes it into the grown
// string. The va_copy is needed because the first pass consumes args.
void Printf(std::string& out, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A zero-length result or an encoding error (negative n) appends nothing.
  if (n > 0)
  {
    const size_t at = out.size();
    // One more byte for the terminating NUL that vsnprintf writes; it is trimmed off again right
    // after.
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, again);
    out.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}

// "label: value unitsuffix\r\n"; label holds its padding.
void Value(std::string& out, const char* label, double value, const std::string& unit, const char* suffix)
{
  out += label;
  out += ": ";
  orvalen3::AppendFixed(out, value, 1);
  out += ' ';
  out += unit;
  out += suffix;
  out += "\r\n";
}

void Span(std::string& out, const char* label, int64_t tenths)
{
  // Peels off whole hours, minutes and seconds: 37234 tenths give 1 h, leaving 1234, then 2 min,
  // leaving 34, then 3 s and 4 tenths, so "01:02:03.4". Hours are not wrapped at 24.
  const int64_t hours = tenths / 36000;
  tenths -= hours * 36000;
  const int64_t minutes = tenths / 600;
  tenths -= minutes * 600;
  const int64_t seconds = tenths / 10;
  tenths -= seconds * 10;
  Printf(out, "%s%02lld:%02lld:%02lld.%1lld\r\n", label, static_cast<long long>(hours), static_cast<long long>(minutes),
         static_cast<long long>(seconds), static_cast<long long>(tenths));
}

// For 1 h 2 min 3 s 4 tenths: ((1*60+2)*60+3)*10+4 = 37234.
int64_t TimeOfDayTenths(int64_t h, int64_t m, int64_t s, int64_t t) { return ((h * 60 + m) * 60 + s) * 10 + t; }

void Alert(std::string& out, const char* label, const ExportAlert& a, double level, const std::string& unit,
           const char* suffix)
{
  // The alert count comes first and the level follows in parentheses, for example "label: 3 (-23.0
  // dBFS)".
  Printf(out, "%s: %d (", label, a.count);
  orvalen3::AppendFixed(out, level, 1);
  out += ' ';
  out += unit;
  out += suffix;
  out += ")\r\n";
}
} // namespace

int64_t WallClockSpanTenths(const LogRecord& first, const LogRecord& last)
{
  using namespace std::chrono;
  const auto day = [](const LogRecord& r) -> int64_t {
    // Fields are range-checked before they reach the chrono types. ymd.ok() then rejects days that
    // a month lacks, such as the 30th of February.
    if (r.mYear < 1 || r.mYear > 9999 || r.mMonth < 1 || r.mMonth > 12 || r.mDay < 1 || r.mDay > 31)
      return INT64_MIN;
    const year_month_day ymd{year{r.mYear}, month{static_cast<unsigned>(r.mMonth)}, std::chrono::day{static_cast<unsigned>(r.mDay)}};
    return ymd.ok() ? sys_days(ymd).time_since_epoch().count() : INT64_MIN;
  };
  const int64_t d0 = day(first), d1 = day(last);
  if (d0 == INT64_MIN || d1 == INT64_MIN)
    return -1;
  // Days since the system clock epoch, turned into tenths, plus the time of day, so a take across
  // midnight or a month end still subtracts correctly.
  const int64_t t0 = d0 * kDayTenths + TimeOfDayTenths(first.mClockHour, first.mClockMinute, first.mClockSecond, first.mClockTenth);
  const int64_t t1 = d1 * kDayTenths + TimeOfDayTenths(last.mClockHour, last.mClockMinute, last.mClockSecond, last.mClockTenth);
  return t1 - t0;
}

int64_t MeasuredSpanTenths(const LogRecord& first, const LogRecord& last)
{
  // The timer wraps after a day: first 23:59:59.0 (863990) and last 00:00:01.0 (10) give -863980,
  // and adding a day makes it 20 tenths.
  int64_t span = TimeOfDayTenths(last.mHours, last.mMinutes, last.mSeconds, last.mTenths) -
                 TimeOfDayTenths(first.mHours, first.mMinutes, first.mSeconds, first.mTenths);
  if (span < 0)
    span += kDayTenths;
  // A span that is still negative after one wrap can only come from out-of-range fields; it is
  // clamped to zero.
  return span < 0 ? 0 : span;
}

std::string FormatMeasurementSummary(const LogRecord* first, const LogRecord* last, const MeasurementExportSettings& s)
{
  if (!first || !last)
    return "No Data\r\n";
  const bool dial = s.Dial();
  const double off = s.refOffset;
  const std::string& u = s.unit;
  const char* lfs = s.LoudnessSuffix();
  std::string o;
  Printf(o, "--- %s LogFile ----------------\r\n", s.pluginName.c_str());
  o += "\r\n";
  Printf(o, "Vantrelo %s\r\n", s.pluginName.c_str());
  Printf(o, "Version %s\r\n", s.versionText.c_str());
  o += "\r\n";
  o += "--- Settings ------------------------\r\n";
  o += "\r\n";
  static constexpr std::array<const char*, 4> kGating = {"Off", "Program G8", "Program G10", "Dialog"};
  // Gate modes outside 0 to 3 are reported as "Off"; 3 is the Dial mode of Dial().
  const char* gating = s.gateMode >= 0 && s.gateMode < 4 ? kGating[static_cast<size_t>(s.gateMode)] : "Off";
  Printf(o, "Gating mode                      : %s\r\n", gating);
  Printf(o, "Peak mode                        : %s\r\n", s.peakMode != 0 ? "TruePeak" : "Peak");
  // Any measurement mode other than 0 or 1 is shown as "AVG".
  Printf(o, "Measurement mode                 : %s\r\n",
         s.measurementMode == 0 ? "SUM" : s.measurementMode == 1 ? "AES17" : "AVG");
  Value(o, "Target Integrated Loudness (IL)  ", s.loudnessTarget, "dBFS", "");
  Value(o, "Target Peak Max                  ", s.peakTarget, "dB", s.truePeakLabel.c_str());
  o += "\r\n";
  o += "--- Statistics ------------------------\r\n";
  o += "\r\n";
  const auto stamp = [&o](const char* label, const LogRecord& r) {
    Printf(o, "%s%04d-%02d-%02d      %02d:%02d:%02d.%1d\r\n", label, r.mYear, r.mMonth, r.mDay, r.mClockHour,
           r.mClockMinute, r.mClockSecond, r.mClockTenth);
  };
  stamp("Start time:     ", *first);
  stamp("End time:       ", *last);
  const int64_t length = MeasuredSpanTenths(*first, *last);
  const int64_t wall = WallClockSpanTenths(*first, *last);
  // A clock set back (or a bad date) cannot give a span; the measured one stands in.
  Span(o, "Duration:                       ", wall >= 0 ? wall : length);
  // Length is always the measured span, even when Duration fell back to it.
  Span(o, "Length:                         ", length);
  o += "\r\n";
  // The loudness results are taken from the last record only, not gathered across the log.
  const LogRecord& r = *last;
  if (dial)
    Value(o, "Integrated Loudness (IL Dial)    ", r.mIL - off, u, lfs);
  Value(o, "Integrated Loudness (IL)         ", (dial ? r.mILProgram : r.mIL) - off, u, lfs);
  Value(o, "Max Short Term Loudness (Max SL) ", r.mSLMax - off, u, lfs);
  Value(o, "Max Momentary Loudness (Max ML)  ", r.mMLMax - off, u, lfs);
  if (dial)
    Value(o, "Loudness Range (LRA Dial)        ", r.mLRA, u, "");
  Value(o, "Loudness Range (LRA)             ", dial ? r.mLRAProgram : r.mLRA, u, "");
  Value(o, "PLR                              ", r.mPLR, u, "");
  Value(o, "PSR Min                          ", r.mPSRMin, u, "");
  Value(o, "True-Peak Max                    ", r.mTruePeakMax, "dB", s.truePeakLabel.c_str());
  Value(o, "Peak Max                         ", r.mPeakMax, "dB", "FS");
  if (dial)
  {
    o += "Dialog Percentage                : ";
    // The dialog percentage is printed without decimals.
    orvalen3::AppendFixed(o, r.mDialogPercent, 0);
    o += " %\r\n";
  }
  o += "\r\n";
  o += "--- Alerts ----------------------\r\n";
  o += "\r\n";

  struct Line
  {
    EAlert alert;
    const char* label;
    bool loudness; // level relative to the reference
    bool dialOnly;
    int units;     // 0 loudness unit, 1 range unit, 2 dBTP, 3 dBFS
  };
  // The row order sets the order of the alert section. Rows marked dialOnly appear only under Dial
  // gating, and loudness rows have their level shifted by the reference offset, like the measured
  // values.
  static constexpr std::array<Line, 14> kLines = {{
    {kAlertILDialMin, "IL Dial Min                        ", true, true, 0},
    {kAlertILDialMax, "IL Dial Max                        ", true, true, 0},
    {kAlertILMin, "IL Min                             ", true, false, 0},
    {kAlertILMax, "IL Max                             ", true, false, 0},
    {kAlertSLMin, "SL Min                             ", true, false, 0},
    {kAlertSLMax, "SL Max                             ", true, false, 0},
    {kAlertMLMin, "ML Min                             ", true, false, 0},
    {kAlertMLMax, "ML Max                             ", true, false, 0},
    {kAlertLRADialMin, "LRA Dial Min                       ", false, true, 1},
    {kAlertLRAMin, "LRA Min                            ", false, false, 1},
    {kAlertPLRMin, "PLR Min                            ", false, false, 1},
    {kAlertPSRMin, "PSR Min                            ", false, false, 1},
    {kAlertTPMax, "True-Peak Max                      ", false, false, 2},
    {kAlertPeakMax, "Peak Max                           ", false, false, 3},
  }};
  for (const Line& line : kLines)
  {
    const ExportAlert& a = s.alerts[static_cast<size_t>(line.alert)];
    // A mode of zero or below means the alert is off, and the alert is left out of the report.
    if (a.mode <= 0 || (line.dialOnly && !dial))
      continue;
    const double level = line.loudness ? a.level - off : a.level;
    switch (line.units)
    {
      case 0: Alert(o, line.label, a, level, u, lfs); break;
      case 1: Alert(o, line.label, a, level, u, ""); break;
      case 2: Alert(o, line.label, a, level, "dB", s.truePeakLabel.c_str()); break;
      default: Alert(o, line.label, a, level, "dB", "FS"); break;
    }
  }
  // The dialog alert is handled apart from the table because its level is a percentage with no
  // decimals.
  const ExportAlert& dialog = s.alerts[kAlertDialogMin];
  if (dialog.mode > 0)
  {
    Printf(o, "Dialog Percentage                  : %d (", dialog.count);
    orvalen3::AppendFixed(o, dialog.level, 0);
    o += " %)\r\n";
  }
  return o;
}

bool WriteMeasurementSummaryLog(std::FILE* file, const LogRecordList::Reader& records, const MeasurementExportSettings& s)
{
  const int32_t count = records.Count();
  // A log of one record passes that record as both first and last; an empty log yields the "No
  // Data" text.
  const std::string text =
    count > 0 ? FormatMeasurementSummary(&records[0], &records[count - 1], s) : FormatMeasurementSummary(nullptr, nullptr, s);
  // True only when the whole report went out in a single fwrite.
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}
