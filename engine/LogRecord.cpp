/*
 * Checks a log record's sound fields against their ranges: every level must be a number within
 * ±1000, the dialogue percentage within 0 to 100, the gating mode within 0 to 3, the other modes
 * and every flag 0 or 1, and the elapsed time, clock time and date within their calendar ranges.
 * ZeroPadding fills the record's two padding arrays with zeros.
 */
#include "engine/LogRecord.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

void LogRecord::ZeroPadding()
{
  std::fill(std::begin(mPad1), std::end(mPad1), uint8_t{0});
  std::fill(std::begin(mPad2), std::end(mPad2), uint8_t{0});
}

namespace
{
// Beyond any level the meter writes: samples are bounded at +300 dBFS.
constexpr double kLevelLimit = 1000.0;
// The largest hour whose time in tenths still fits an int32, as the summary computes it.
constexpr int32_t kMaxHours = 59651;

bool In(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
} // namespace

bool LogRecord::HasSoundFields() const
{
  for (double level : {mIL, mILProgram, mSL, mSLMax, mML, mMLMax, mLRA, mLRAProgram, mLRALow, mLRAHigh, mPLR,
                       mPSR, mPSRMin, mPeakMax, mTruePeakMax, mPeak, mTruePeak})
    if (!(std::fabs(level) <= kLevelLimit))
      return false;
  if (!(mDialogPercent >= 0.0 && mDialogPercent <= 100.0))
    return false;
  if (!In(mGatingMode, 0, 3) || !In(mPeakMode, 0, 1) || !In(mDialogPresence, 0, 1))
    return false;
  if (!In(mHours, 0, kMaxHours) || !In(mMinutes, 0, 59) || !In(mSeconds, 0, 59) || !In(mTenths, 0, 9))
    return false;
  // A clock second of 60 is accepted.
  if (!In(mClockHour, 0, 23) || !In(mClockMinute, 0, 59) || !In(mClockSecond, 0, 60) || !In(mClockTenth, 0, 9))
    return false;
  // Zero is accepted for the year, the month and the day.
  if (!In(mYear, 0, 9999) || !In(mMonth, 0, 12) || !In(mDay, 0, 31))
    return false;
  for (uint8_t flag : {mMarked, mAlertILMin, mAlertILMax, mAlertILProgramMin, mAlertILProgramMax, mAlertSLMin,
                       mAlertSLMax, mAlertMLMin, mAlertMLMax, mAlertTPMax, mAlertPeakMax, mAlertLRAMin,
                       mAlertLRAProgramMin, mAlertPLRMin, mAlertPSRMin, mAlertDialogMin, mHasRange})
    if (flag > 1)
      return false;
  return true;
}
