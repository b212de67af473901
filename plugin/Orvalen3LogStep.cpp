// The 100 ms step of the measurement: alerts, one log record, the interval peaks.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "engine/LogRecord.h"
#include "plugin/Orvalen3.h"

namespace
{
// Rounds half up to one decimal: 1.25 becomes floor(12.5 + 0.5) / 10 = 1.3, and -1.25 becomes
// floor(-12.5 + 0.5) / 10 = -1.2, so halves always move toward positive.
double Round1(double v) { return std::floor(v * 10.0 + 0.5) / 10.0; }

// Works on the magnitude, so a negative peak reads like its positive twin. At or below the
// threshold it returns -144 without taking the logarithm, which keeps zero out of std::log and
// matches the low end of the peak output parameters' range.
double PeakDb(double v)
{
  const double a = std::fabs(v);
  return a > 6.309e-8 ? std::log(a) * 8.685889638065037 : -144.0;
}

// Local time of day plus the tenth of a second, taken from one clock reading so a record's clock
// fields agree.
struct WallClock
{
  std::tm local{};
  int tenth = 0;
};

WallClock Now()
{
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  WallClock w;
  localtime_r(&t, &w.local);
  // The tenth comes from the milliseconds past the whole second: 567 ms past gives 567 / 100 = 5.
  w.tenth = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000) / 100;
  return w;
}
} // namespace

// Reads the engine's figures once into an AlertFeed, updates the alerts from it, appends a record
// if there is room, then closes the peak interval. Does nothing without an engine.
void Orvalen3::RunLogStep(int frameOffset)
{
  LoudnessEngine* engine = mEngine.get();
  if (!engine)
    return;
  const int gating = mGateMode;
  AlertFeed feed;
  feed.gatingMode = gating;
  feed.integrated = engine->GetIntegratedLoudness(true);
  feed.hasIntegratedData = engine->HasIntegratedData();
  feed.programIntegrated = engine->GetProgramIntegratedLoudness();
  feed.programHasBlocks = engine->mIntegrator.HasData();
  feed.shortTerm = engine->GetShortTerm();
  feed.momentary = engine->GetMomentary();
  feed.samplePeak = Round1(PeakDb(engine->mSamplePeak));
  feed.truePeak = engine->GetTruePeak(true);
  feed.loudnessRange = engine->GetLoudnessRange();
  feed.hasRangeData = engine->HasRangeData();
  feed.programRange = engine->GetProgramLoudnessRange();
  feed.programHasRangeData = engine->mRange.HasData();
  feed.plr = Round1(engine->mPLR - 0.691);
  feed.psr = Round1(engine->mPSR);
  feed.dialogPercent = 100.0 * engine->GetDialogRatio();
  UpdateAlerts(mAlerts, feed, 100.0);

  // No record is built while logs are being restored or when the list is full; the alerts above
  // still advance.
  if (!mLogsRestoring.load(std::memory_order_acquire) && mLogRecords.Count() < mLogRecords.Capacity())
  {
    LogRecord record;
    FillLogRecord(record, frameOffset);
    // A record the list cannot take is dropped; measuring goes on.
    if (mLogRecords.Append(record))
      mNewestLiveTenths = record.TimerTenths();
  }
  // The closed interval's peaks are kept so PublishOutputParams can report them while
  // mIntervalEmpty holds; the engine's interval peaks are cleared only after the alerts and the
  // record have read them.
  mLastIntervalPeak = feed.samplePeak;
  mLastIntervalTruePeak = feed.truePeak;
  mIntervalEmpty = true;
  engine->ClearIntervalPeaks();
}

// Dereferences mEngine, so it needs the non-null engine that RunLogStep checks for.
void Orvalen3::FillLogRecord(LogRecord& r, int frameOffset) const
{
  const LoudnessEngine& e = *mEngine;
  const int gating = mGateMode;
  r.mGatingMode = gating;
  r.mPeakMode = mTruePeakMode;
  r.mIL = e.GetIntegratedLoudness(true);
  r.mILProgram = e.GetProgramIntegratedLoudness();
  r.mSL = e.GetShortTerm();
  r.mSLMax = e.GetShortTermMax();
  r.mML = e.GetMomentary();
  r.mMLMax = e.GetMomentaryMax();
  r.mLRA = e.GetLoudnessRange();
  r.mLRAProgram = e.GetProgramLoudnessRange();
  r.mLRALow = e.GetRangeLow();
  r.mLRAHigh = e.GetRangeHigh();
  r.mPLR = Round1(e.mPLR - 0.691);
  r.mPSR = Round1(e.mPSR);
  r.mPSRMin = Round1(e.mPSRMin);
  r.mPeakMax = Round1(PeakDb(e.mSamplePeakMax));
  r.mTruePeakMax = e.GetTruePeakMax(true);
  r.mPeak = Round1(PeakDb(e.mSamplePeak));
  r.mTruePeak = e.GetTruePeak(true);

  const WallClock wall = Now();
  // Cases follow the Timer Mode texts: 0 and 1 use the sample clock, reading the host position
  // only for 1, and 2 uses the wall clock; any other value leaves the timer fields untouched.
  switch (static_cast<int>(mTimerMode))
  {
  case 0:
  case 1:
  {
    SampleClock clock = mClock;
    if (mTimerMode == 1)
    {
      // The host position of this step: the block's position plus the frames before it.
      const double pos = GetSamplePos();
      // A negative position is used as is; otherwise the step's frames are added, so a block at
      // 48000 with the step 256 frames in gives 48256.
      clock.SetFromPosition(pos < 0.0 ? pos : pos + frameOffset, mDSPSampleRate);
    }
    // A hair of tolerance keeps 0.3 s from reading as 0.2 s after rounding.
    const double seconds = clock.seconds + 1e-9;
    r.mHours = static_cast<int32_t>(std::floor(clock.hours));
    r.mMinutes = static_cast<int32_t>(std::floor(clock.minutes));
    r.mSeconds = static_cast<int32_t>(std::floor(seconds));
    // Capped at 9 so the tenths digit never reads 10.
    r.mTenths = std::min(9, static_cast<int32_t>(std::floor((seconds - std::floor(seconds)) * 10.0)));
    break;
  }
  case 2:
    r.mHours = wall.local.tm_hour;
    r.mMinutes = wall.local.tm_min;
    r.mSeconds = wall.local.tm_sec;
    r.mTenths = wall.tenth;
    break;
  default:
    break;
  }
  // Wall-clock fields are filled in every timer mode, so each record carries when it was taken
  // beside its timer reading.
  r.mClockHour = wall.local.tm_hour;
  r.mClockMinute = wall.local.tm_min;
  r.mClockSecond = wall.local.tm_sec;
  r.mClockTenth = wall.tenth;
  r.mYear = wall.local.tm_year + 1900;
  r.mMonth = wall.local.tm_mon + 1;
  r.mDay = wall.local.tm_mday;
  r.mMarked = 0;
  r.mDialogPercent = 100.0 * e.GetDialogRatio();
  r.mDialogPresence = e.mDialogPresence;
  WriteAlertStates(r, mAlerts, gating);
  r.mHasRange = e.HasRangeData() ? 1 : 0;
  r.ZeroPadding();
}

// Reads mode, level and period from three consecutive parameters starting at the alert's
// modeParam. If any is missing the old settings stay, but the state is cleared either way. Both
// callers hold mProcessLock.
void Orvalen3::ReadAlertSettings(int alert)
{
  LoudnessAlert& a = mAlerts[static_cast<size_t>(alert)];
  const int first = kAlertTable[static_cast<size_t>(alert)].modeParam;
  const IParam* mode = GetParam(first);
  const IParam* level = GetParam(first + 1);
  const IParam* period = GetParam(first + 2);
  if (mode && level && period)
  {
    a.mode = mode->Int();
    a.level = level->Value();
    a.period = period->Value();
  }
  a.ClearState();
}

void Orvalen3::ReadAllAlertSettings()
{
  std::lock_guard<WDL_Mutex> lock(mProcessLock);
  InitAlertKinds(mAlerts);
  for (int a = 0; a < kNumAlerts; ++a)
    ReadAlertSettings(a);
}

bool Orvalen3::ReReadAlertGroup(int paramIdx)
{
  const int alert = AlertForParameter(paramIdx);
  if (alert < 0)
    return false;
  {
    // The audio thread evaluates these records; settings change only between its blocks.
    std::lock_guard<WDL_Mutex> lock(mProcessLock);
    ReadAlertSettings(alert);
    if (const int partner = kAlertTable[static_cast<size_t>(alert)].partner; partner >= 0)
      ReadAlertSettings(partner);
  }
  // Only the PLR and PSR minimum alerts ask the caller to refresh the editor.
  return alert == kAlertPLRMin || alert == kAlertPSRMin;
}

// Gives 1 or 0 so the result fits the 0 to 1 alert output parameters.
int Orvalen3::AlertActive(int idx) const { return mAlerts[static_cast<size_t>(idx)].Active() ? 1 : 0; }
