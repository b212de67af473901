/*
 * Defines the fixed binary image of one log record: two mode words, seventeen level doubles, the
 * run timer, wall clock and date, the marker byte, dialogue figures and sixteen one-byte alert and
 * range flags. The state chunk copies the struct byte for byte, so the static_asserts below pin
 * every offset, the total size, the alignment and the host byte order, and any field that is
 * moved, resized or inserted fails to compile. Explicit pad arrays fill the two gaps the compiler
 * would otherwise leave, so every byte belongs to a named field that ZeroPadding can reach.
 */
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// One 100 ms snapshot of the measurement. The state chunk stores this image raw,
// so the layout is fixed: 224 bytes, little-endian, no implicit padding.
struct LogRecord
{
  // The two int32 mode words fill bytes 0 to 7, so the first double starts 8-aligned at offset 8.
  int32_t mGatingMode = 0;
  int32_t mPeakMode = 0;
  double mIL = 0.0;
  double mILProgram = 0.0;
  double mSL = 0.0;
  double mSLMax = 0.0;
  double mML = 0.0;
  double mMLMax = 0.0;
  double mLRA = 0.0;
  double mLRAProgram = 0.0;
  double mLRALow = 0.0;
  double mLRAHigh = 0.0;
  double mPLR = 0.0;
  double mPSR = 0.0;
  double mPSRMin = 0.0;
  double mPeakMax = 0.0;
  double mTruePeakMax = 0.0;
  double mPeak = 0.0;
  double mTruePeak = 0.0;
  // The timer column (hours to tenths) in tenths of a second.
  int64_t TimerTenths() const { return ((static_cast<int64_t>(mHours) * 60 + mMinutes) * 60 + mSeconds) * 10 + mTenths; }

  // Run timer parts packed by TimerTenths: 1 h 2 min 3 s 4 tenths gives ((1*60+2)*60+3)*10+4 =
  // 37234, and widening the hours to int64 first keeps the product from overflowing int32 for
  // large hour counts.
  int32_t mHours = 0;
  int32_t mMinutes = 0;
  int32_t mSeconds = 0;
  int32_t mTenths = 0;
  int32_t mClockHour = 0;
  int32_t mClockMinute = 0;
  int32_t mClockSecond = 0;
  int32_t mClockTenth = 0;
  int32_t mYear = 0;
  int32_t mMonth = 0;
  int32_t mDay = 0;
  // The one field rewritten after the record is stored, through Reader::SetMarked, which brackets
  // the write with revision bumps.
  uint8_t mMarked = 0;
  // Three pad bytes carry the offset from 189 to 192, the next 8-byte boundary, for
  // mDialogPercent.
  uint8_t mPad1[3] = {0, 0, 0};
  double mDialogPercent = 0.0;
  int32_t mDialogPresence = 0;
  // Alert flags set to 0 or 1 by WriteAlertStates; in Dial gating the plain IL and LRA bytes carry
  // the dialogue alerts and the Program bytes the programme ones.
  uint8_t mAlertILMin = 0;
  uint8_t mAlertILMax = 0;
  uint8_t mAlertILProgramMin = 0;
  uint8_t mAlertILProgramMax = 0;
  uint8_t mAlertSLMin = 0;
  uint8_t mAlertSLMax = 0;
  uint8_t mAlertMLMin = 0;
  uint8_t mAlertMLMax = 0;
  uint8_t mAlertTPMax = 0;
  uint8_t mAlertPeakMax = 0;
  uint8_t mAlertLRAMin = 0;
  uint8_t mAlertLRAProgramMin = 0;
  uint8_t mAlertPLRMin = 0;
  uint8_t mAlertPSRMin = 0;
  uint8_t mAlertDialogMin = 0;
  uint8_t mHasRange = 0;
  // Four pad bytes end the struct at 224, a multiple of its 8-byte alignment, so an array of
  // records has no tail gap either.
  uint8_t mPad2[4] = {0, 0, 0, 0};

  // Pad bytes carry no meaning; zero keeps stored state reproducible.
  void ZeroPadding();
  // True when every field holds what the 100 ms step can write: finite levels, times within
  // their ranges (a date of zeros counts as no date), flags 0 or 1. A record read from outside
  // that fails is not taken in.
  bool HasSoundFields() const;
};

// The stored image is defined only for little-endian hosts; a big-endian build stops here instead
// of writing byte-swapped state.
static_assert(std::endian::native == std::endian::little, "the stored record image is little-endian");
// Standard layout makes offsetof valid on this type, and trivial copyability lets a record be
// copied as raw bytes into and out of the state chunk.
static_assert(std::is_standard_layout_v<LogRecord> && std::is_trivially_copyable_v<LogRecord>);
static_assert(sizeof(LogRecord) == 224);
static_assert(sizeof(double) == 8 && alignof(LogRecord) == 8);
// Every offset is listed, so reordering or retyping any field breaks the build instead of silently
// changing the stored image.
static_assert(offsetof(LogRecord, mGatingMode) == 0);
static_assert(offsetof(LogRecord, mPeakMode) == 4);
static_assert(offsetof(LogRecord, mIL) == 8);
static_assert(offsetof(LogRecord, mILProgram) == 16);
static_assert(offsetof(LogRecord, mSL) == 24);
static_assert(offsetof(LogRecord, mSLMax) == 32);
static_assert(offsetof(LogRecord, mML) == 40);
static_assert(offsetof(LogRecord, mMLMax) == 48);
static_assert(offsetof(LogRecord, mLRA) == 56);
static_assert(offsetof(LogRecord, mLRAProgram) == 64);
static_assert(offsetof(LogRecord, mLRALow) == 72);
static_assert(offsetof(LogRecord, mLRAHigh) == 80);
static_assert(offsetof(LogRecord, mPLR) == 88);
static_assert(offsetof(LogRecord, mPSR) == 96);
static_assert(offsetof(LogRecord, mPSRMin) == 104);
static_assert(offsetof(LogRecord, mPeakMax) == 112);
static_assert(offsetof(LogRecord, mTruePeakMax) == 120);
static_assert(offsetof(LogRecord, mPeak) == 128);
static_assert(offsetof(LogRecord, mTruePeak) == 136);
static_assert(offsetof(LogRecord, mHours) == 144);
static_assert(offsetof(LogRecord, mMinutes) == 148);
static_assert(offsetof(LogRecord, mSeconds) == 152);
static_assert(offsetof(LogRecord, mTenths) == 156);
static_assert(offsetof(LogRecord, mClockHour) == 160);
static_assert(offsetof(LogRecord, mClockMinute) == 164);
static_assert(offsetof(LogRecord, mClockSecond) == 168);
static_assert(offsetof(LogRecord, mClockTenth) == 172);
static_assert(offsetof(LogRecord, mYear) == 176);
static_assert(offsetof(LogRecord, mMonth) == 180);
static_assert(offsetof(LogRecord, mDay) == 184);
static_assert(offsetof(LogRecord, mMarked) == 188);
static_assert(offsetof(LogRecord, mPad1) == 189);
static_assert(offsetof(LogRecord, mDialogPercent) == 192);
static_assert(offsetof(LogRecord, mDialogPresence) == 200);
static_assert(offsetof(LogRecord, mAlertILMin) == 204);
static_assert(offsetof(LogRecord, mAlertILMax) == 205);
static_assert(offsetof(LogRecord, mAlertILProgramMin) == 206);
static_assert(offsetof(LogRecord, mAlertILProgramMax) == 207);
static_assert(offsetof(LogRecord, mAlertSLMin) == 208);
static_assert(offsetof(LogRecord, mAlertSLMax) == 209);
static_assert(offsetof(LogRecord, mAlertMLMin) == 210);
static_assert(offsetof(LogRecord, mAlertMLMax) == 211);
static_assert(offsetof(LogRecord, mAlertTPMax) == 212);
static_assert(offsetof(LogRecord, mAlertPeakMax) == 213);
static_assert(offsetof(LogRecord, mAlertLRAMin) == 214);
static_assert(offsetof(LogRecord, mAlertLRAProgramMin) == 215);
static_assert(offsetof(LogRecord, mAlertPLRMin) == 216);
static_assert(offsetof(LogRecord, mAlertPSRMin) == 217);
static_assert(offsetof(LogRecord, mAlertDialogMin) == 218);
static_assert(offsetof(LogRecord, mHasRange) == 219);
static_assert(offsetof(LogRecord, mPad2) == 220);
