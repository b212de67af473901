#pragma once
// A log that looks like a measured programme: loudness that wanders and breathes, a loudness range
// from the first minute, PLR and PSR that cross their minimums, alerts in bursts, dialogue stretches
// and a user marker now and then. Deterministic, so pictures and benchmarks can be compared.
#include <cmath>
#include <cstdint>

#include "engine/LogRecordList.h"

namespace RepresentativeLog
{
// A small deterministic noise in [0, 1).
inline double Noise(uint32_t i)
{
  i ^= i >> 16;
  i *= 0x7feb352dU;
  i ^= i >> 15;
  i *= 0x846ca68bU;
  i ^= i >> 16;
  return double(i) / 4294967296.0;
}

// Record i (i tenths of a second after the start); `offset` shifts the programme (a stored copy).
inline LogRecord Record(int i, double offset = 0)
{
  LogRecord r;
  r.mHours = i / 36000;
  r.mMinutes = i / 600 % 60;
  r.mSeconds = i / 10 % 60;
  r.mTenths = i % 10;
  const double t = i / 10.0;
  const double phrase = 4 * std::sin(t / 23.0) + 3 * std::sin(t / 311.0 + 1) + 2 * std::sin(t / 3100.0);
  const double breath = 2.5 * std::sin(t * 1.7) * Noise(uint32_t(i / 7));
  r.mML = std::round((-24 + phrase + breath + 3 * (Noise(uint32_t(i)) - 0.5) + offset) * 10) / 10;
  r.mSL = std::round((-24 + phrase + 0.4 * breath + offset) * 10) / 10;
  r.mMLMax = r.mSLMax = -10;
  r.mIL = r.mILProgram = std::round((-23.5 + offset + 2 * std::exp(-t / 600)) * 10) / 10;
  r.mHasRange = i >= 600;
  r.mLRALow = r.mHasRange ? std::round((-30 + 1.5 * std::sin(t / 900.0)) * 10) / 10 : -144;
  r.mLRAHigh = r.mHasRange ? std::round((-19 + 1.2 * std::sin(t / 700.0 + 2)) * 10) / 10 : -144;
  r.mLRA = r.mHasRange ? r.mLRAHigh - r.mLRALow : -144;
  r.mPLR = std::round((11 + 4 * std::sin(t / 97.0) + 2 * std::sin(t / 1300.0)) * 10) / 10;
  r.mPSR = std::round((8 + 3 * std::sin(t / 41.0) + 2 * Noise(uint32_t(i / 3))) * 10) / 10;
  r.mPeak = r.mTruePeak = std::round((r.mML + 12 + 3 * Noise(uint32_t(i) * 3U)) * 10) / 10;
  r.mPeakMax = r.mTruePeakMax = -1;
  r.mDialogPresence = std::sin(t / 53.0) > 0.2 ? 1 : 0;
  r.mDialogPercent = 60;
  r.mAlertMLMax = r.mML > -17.5;
  r.mAlertSLMin = r.mSL < -30;
  r.mAlertPeakMax = r.mAlertTPMax = r.mPeak > -4;
  r.mAlertPLRMin = r.mPLR < 8;
  r.mAlertPSRMin = r.mPSR < 6;
  r.mMarked = i % 4211 == 1000;
  return r;
}

inline void Fill(LogRecordList& list, int count, double offset = 0)
{
  for (int i = list.Count(), end = list.Count() + count; i < end; ++i)
    list.AddCopy(Record(i, offset));
}
} // namespace RepresentativeLog
