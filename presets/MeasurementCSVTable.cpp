/*
 * Builds the delimited measurement table as text and writes it to an open file. The header and
 * each row walk the column switches in the same fixed order, each enabled switch adding one or
 * more cells that end in the separator. When gating is Dial, the IL, LRA and alert groups gain
 * extra dialog cells. The header is written once, then one row per record into a reused buffer,
 * stopping at the first failed write.
 */
#include "presets/MeasurementCSVTable.h"

#include <algorithm>
#include <cstdio>

#include "presets/CLocaleNumbers.h"

namespace
{
using orvalen3::AppendFixed;

// "Name (unitsuffix)" and the separator.
void Header(std::string& out, const char* name, const std::string& unit, const char* suffix, char sep)
{
  // Produces for example "SL (dBFS)," from name "SL", unit "dB", suffix "FS" and separator ','.
  out += name;
  out += " (";
  out += unit;
  out += suffix;
  out += ')';
  out += sep;
}

void Bare(std::string& out, const char* name, char sep)
{
  out += name;
  out += sep;
}

void Number(std::string& out, double value, char sep)
{
  // One decimal place, formatted by AppendFixed in the "C" locale, so the decimal mark is always
  // '.' until FormatMeasurementCSVRow swaps it.
  AppendFixed(out, value, 1);
  out += sep;
}

void Flag(std::string& out, int value, char sep)
{
  out += std::to_string(value);
  out += sep;
}
} // namespace

std::string MeasurementCSVHeader(const MeasurementExportSettings& s)
{
  const char sep = s.Separator();
  const bool dial = s.Dial();
  const auto& on = s.columns;
  const std::string& u = s.unit;
  const char* lfs = s.LoudnessSuffix();
  std::string h = "Time";
  h += sep;
  // With Dial gating the IL group has two cells, "IL Dial" then "IL", matching the dialog and
  // program values the row writes.
  if (on[kCSVColIL])
  {
    if (dial)
      Header(h, "IL Dial", u, lfs, sep);
    Header(h, "IL", u, lfs, sep);
  }
  if (on[kCSVColSL])
    Header(h, "SL", u, lfs, sep);
  if (on[kCSVColML])
    Header(h, "ML", u, lfs, sep);
  if (on[kCSVColLRA])
  {
    if (dial)
      Header(h, "LRA Dial", u, "", sep);
    Header(h, "LRA", u, "", sep);
  }
  if (on[kCSVColPxR])
  {
    Header(h, "PLR", u, "", sep);
    Header(h, "PSR", u, "", sep);
  }
  // True peak and sample peak are always in dB, whatever the loudness unit is; true peak takes the
  // configured label as its suffix.
  if (on[kCSVColTP])
    Header(h, "TP", "dB", s.truePeakLabel.c_str(), sep);
  if (on[kCSVColPK])
    Header(h, "Peak", "dB", "FS", sep);
  if (on[kCSVColSLMAX])
    Header(h, "SL Max", u, lfs, sep);
  if (on[kCSVColMLMAX])
    Header(h, "ML Max", u, lfs, sep);
  if (on[kCSVColLRALOW])
    Header(h, "LRA Low", u, lfs, sep);
  if (on[kCSVColLRAHIG])
    Header(h, "LRA High", u, lfs, sep);
  if (on[kCSVColTPMAX])
    Header(h, "TP Max", "dB", s.truePeakLabel.c_str(), sep);
  if (on[kCSVColPKMAX])
    Header(h, "Peak Max", "dB", "FS", sep);
  if (on[kCSVColAlertLM])
  {
    if (dial)
    {
      Bare(h, "IL Dial Min", sep);
      Bare(h, "IL Dial Max", sep);
    }
    for (const char* name : {"IL Min", "IL Max", "SL Min", "SL Max", "ML Min", "ML Max"})
      Bare(h, name, sep);
  }
  if (on[kCSVColAlertLRA])
  {
    if (dial)
      Bare(h, "LRA Dial Min", sep);
    for (const char* name : {"LRA Min", "PLR Min", "PSR Min"})
      Bare(h, name, sep);
  }
  if (on[kCSVColTPOVER])
    Bare(h, "TP Over", sep);
  if (on[kCSVColPKOVER])
    Bare(h, "Peak Over", sep);
  if (on[kCSVColMARKED])
    Bare(h, "Marked", sep);
  if (on[kCSVColDIALPRESENT])
    Bare(h, "Dialog", sep);
  // Every cell, the last one included, is followed by a separator, so the line ends in a separator
  // before the newline.
  h += '\n';
  return h;
}

void FormatMeasurementCSVRow(std::string& line, const LogRecord& r, const MeasurementExportSettings& s)
{
  const char sep = s.Separator();
  const bool dial = s.Dial();
  const auto& on = s.columns;
  const double off = s.refOffset;
  // The caller's buffer is overwritten, not appended to, so one string with its reserved capacity
  // serves every row.
  line.clear();
  // Fields are ints: at most 4 x 11 characters and 3 separators.
  char time[64];
  // The measured time, not the wall clock: for hours 1, minutes 2, seconds 3 and tenths 4 the cell
  // reads "01:02:03.4".
  std::snprintf(time, sizeof time, "%02d:%02d:%02d.%1d", r.mHours, r.mMinutes, r.mSeconds, r.mTenths);
  line += time;
  line += sep;
  if (on[kCSVColIL])
  {
    if (dial)
      Number(line, r.mIL - off, sep);
    // Under Dial the first cell holds the dialog-gated value and this one the program value;
    // otherwise only the plain value is written.
    Number(line, (dial ? r.mILProgram : r.mIL) - off, sep);
  }
  if (on[kCSVColSL])
    Number(line, r.mSL - off, sep);
  if (on[kCSVColML])
    Number(line, r.mML - off, sep);
  if (on[kCSVColLRA])
  {
    if (dial)
      Number(line, r.mLRA, sep);
    Number(line, dial ? r.mLRAProgram : r.mLRA, sep);
  }
  if (on[kCSVColPxR])
  {
    Number(line, r.mPLR, sep);
    Number(line, r.mPSR, sep);
  }
  if (on[kCSVColTP])
    Number(line, r.mTruePeak, sep);
  if (on[kCSVColPK])
    Number(line, r.mPeak, sep);
  if (on[kCSVColSLMAX])
    Number(line, r.mSLMax - off, sep);
  if (on[kCSVColMLMAX])
    Number(line, r.mMLMax - off, sep);
  if (on[kCSVColLRALOW])
    Number(line, r.mLRALow - off, sep);
  if (on[kCSVColLRAHIG])
    Number(line, r.mLRAHigh - off, sep);
  if (on[kCSVColTPMAX])
    Number(line, r.mTruePeakMax, sep);
  if (on[kCSVColPKMAX])
    Number(line, r.mPeakMax, sep);
  if (on[kCSVColAlertLM])
  {
    // Alert flags are written as plain integers through std::to_string, so the decimal-comma swap
    // leaves them unchanged.
    Flag(line, r.mAlertILMin, sep);
    Flag(line, r.mAlertILMax, sep);
    if (dial)
    {
      Flag(line, r.mAlertILProgramMin, sep);
      Flag(line, r.mAlertILProgramMax, sep);
    }
    Flag(line, r.mAlertSLMin, sep);
    Flag(line, r.mAlertSLMax, sep);
    Flag(line, r.mAlertMLMin, sep);
    Flag(line, r.mAlertMLMax, sep);
  }
  if (on[kCSVColAlertLRA])
  {
    Flag(line, r.mAlertLRAMin, sep);
    if (dial)
      Flag(line, r.mAlertLRAProgramMin, sep);
    Flag(line, r.mAlertPLRMin, sep);
    Flag(line, r.mAlertPSRMin, sep);
  }
  if (on[kCSVColTPOVER])
    Flag(line, r.mAlertTPMax, sep);
  if (on[kCSVColPKOVER])
    Flag(line, r.mAlertPeakMax, sep);
  if (on[kCSVColMARKED])
    Flag(line, r.mMarked, sep);
  if (on[kCSVColDIALPRESENT])
    Flag(line, r.mDialogPresence, sep);
  // Every '.' is replaced, the one in the time cell too, so "00:00:01.5" becomes "00:00:01,5".
  // Separator() already gives ';' in this mode, so the comma never splits a cell.
  if (s.decimalComma)
    std::replace(line.begin(), line.end(), '.', ',');
  line += '\n';
}

bool WriteMeasurementCSVTable(std::FILE* file, const LogRecordList::Reader& records, const MeasurementExportSettings& s)
{
  const auto put = [file](const std::string& text) {
    // True only when fwrite took every byte; an empty string counts as written.
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
  };
  const int32_t count = records.Count();
  // With no records there is no header, only this line, which ends in CR LF unlike the rows' LF.
  if (count == 0)
    return put("No Data\r\n");
  bool ok = put(MeasurementCSVHeader(s));
  std::string line;
  line.reserve(512);
  // The loop stops at the first short write, and ok carries that failure out to the caller.
  for (int32_t i = 0; i < count && ok; ++i)
  {
    FormatMeasurementCSVRow(line, records[i], s);
    ok = put(line);
  }
  return ok;
}
