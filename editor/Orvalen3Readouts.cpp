// The numeric readouts and their alert lamps, refreshed at idle time from one copy of the readings.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "controls/IVTextControlVT.h"
#include "editor/AlertLamp.h"
#include "editor/ReadoutText.h"
#include "engine/LogRecord.h"
#include "engine/LoudnessLevels.h"
#include "kit/graphics/IGraphics.h"
#include "plugin/Orvalen3.h"

namespace
{
// This floor is handed to every level readout through ReadoutText.
constexpr double kNoValueFloor = -143.9;
// Gate mode 3 is Dial gating. The same value is used in the refresh code.
constexpr int kGatingDial = 3;

struct TimeParts
{
  int hours = 0, minutes = 0, seconds = 0, tenths = 0;
};

// Hours and minutes are floored from the clock. The seconds are split into whole seconds and
// tenths. For example, 12.3 s stored as 12.2999… becomes 12.300000001, which gives 12 seconds and
// floor(3.00000001) = 3 tenths; the min caps the tenths at 9.
TimeParts FromClock(const SampleClock& clock)
{
  // A hair of tolerance keeps 0.3 s from reading as 0.2 s.
  const double seconds = clock.seconds + 1e-9;
  TimeParts t;
  t.hours = static_cast<int>(std::floor(clock.hours));
  t.minutes = static_cast<int>(std::floor(clock.minutes));
  t.seconds = static_cast<int>(std::floor(seconds));
  t.tenths = std::min(9, static_cast<int>(std::floor((seconds - std::floor(seconds)) * 10.0)));
  return t;
}

// Reads the local time of day. The tenths come from the milliseconds within the current second:
// 1234567 ms gives 567, then 5 tenths.
TimeParts FromWallClock()
{
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms / 100)};
}

// Indices that do not resolve to a text control are ignored.
void SetText(IGraphics* g, int idx, const std::string& text)
{
  if (auto* c = dynamic_cast<IVTextControlVT*>(g->GetControl(idx)))
    c->SetStr(text.c_str());
}
} // namespace

// True only when the UI exists, the controls have been created and at least one control is
// attached.
bool Orvalen3::EditorControlsReady() const
{
  const IGraphics* g = GetUI();
  return g && mControlsCreated && g->NControls() > 0;
}

// Returns false only when the lock is busy. With no engine it still returns true, with only the
// alert settings and the clock filled in; the other fields keep whatever values r already held.
bool Orvalen3::TakeMeterReadings(MeterReadings& r)
{
  // The audio thread holds the lock for a block at a time; a busy lock means try again at the
  // next tick, so the editor never waits for audio and audio waits only for this copy.
  std::unique_lock<WDL_Mutex> lock(mProcessLock, std::try_to_lock);
  if (!lock.owns_lock())
    return false;
  for (int i = 0; i < kNumAlerts; ++i)
  {
    r.alertMode[i] = mAlerts[i].mode;
    r.alertLevel[i] = mAlerts[i].level;
  }
  r.clock = mClock;
  const LoudnessEngine* e = mEngine.get();
  if (!e)
    return true;
  r.integrated = e->GetIntegratedLoudness(true);
  r.hasIntegrated = e->HasIntegratedData();
  r.programIntegrated = e->GetProgramIntegratedLoudness();
  r.programHasBlocks = e->mIntegrator.HasData();
  r.shortTerm = e->GetShortTerm();
  r.shortTermMax = e->GetShortTermMax();
  r.shortTermHasData = e->mShortTerm.mHasData != 0;
  r.momentary = e->GetMomentary();
  r.momentaryMax = e->GetMomentaryMax();
  r.momentaryHasData = e->mMomentary.mHasData != 0;
  r.dialogRatio = e->GetDialogRatio();
  r.dialogPresence = e->mDialogPresence;
  r.range = e->GetLoudnessRange();
  r.rangeLow = e->GetRangeLow();
  r.rangeHigh = e->GetRangeHigh();
  r.hasRange = e->HasRangeData();
  r.programRange = e->GetProgramLoudnessRange();
  r.programHasRange = e->mRange.HasData();
  // PLR has kBs1770Offset taken off before rounding, unlike PSR and its minimum.
  r.plr = Round1(e->mPLR - kBs1770Offset);
  r.psr = Round1(e->mPSR);
  r.psrMin = Round1(e->mPSRMin);
  r.samplePeakMax = e->GetSamplePeakMax(true);
  r.truePeakMax = e->GetTruePeakMax(true);
  // Each channel gets four values. Three are the ballistics follower state, follower maximum and
  // held maximum, each converted with AmplitudeDb.
  for (int i = 0; i < kMaxChannels; ++i)
  {
    const PeakBallistics& b = e->mBallistics[i];
    r.channels[i].fast = Round1(AmplitudeDb(b.followerState));
    r.channels[i].meter = e->GetChannelMeterDb(i);
    r.channels[i].peakHold = Round1(AmplitudeDb(b.followerMaximum));
    r.channels[i].largest = Round1(AmplitudeDb(b.heldMaximum));
  }
  return true;
}

// The comparison is an exact equality, and a control is marked dirty only when its value actually
// changes, so idle ticks with steady readings redraw nothing.
void Orvalen3::SetControlValueIfChanged(int controlIdx, double value)
{
  IGraphics* g = GetUI();
  IControl* c = g ? g->GetControl(controlIdx) : nullptr;
  if (!c || c->GetValue() == value)
    return;
  c->SetValue(value);
  c->SetDirty(true);
}

void Orvalen3::SetReadoutText(int controlIdx, double value, double reference, double floor, bool hasData,
                              const char* unit, int decimals)
{
  if (IGraphics* g = GetUI())
    SetText(g, controlIdx, ReadoutText(value, reference, floor, hasData, unit, decimals));
}

// The new lamp value is derived from the lamp's current value together with the alert, its mode
// and the data flag.
void Orvalen3::SetAlertLED(int controlIdx, LoudnessAlert& alert, int mode, bool hasData)
{
  IGraphics* g = GetUI();
  const IControl* c = g ? g->GetControl(controlIdx) : nullptr;
  if (c)
    SetControlValueIfChanged(controlIdx, AlertLampValue(c->GetValue(), alert, mode, hasData));
}

void Orvalen3::SetMinMaxAlertLED(int controlIdx, LoudnessAlert& lower, int lowerMode, LoudnessAlert& upper,
                                 int upperMode, bool hasData)
{
  IGraphics* g = GetUI();
  const IControl* c = g ? g->GetControl(controlIdx) : nullptr;
  if (c)
    SetControlValueIfChanged(controlIdx,
                             MinMaxAlertLampValue(c->GetValue(), lower, lowerMode, upper, upperMode, hasData));
}

// Does nothing until layout is done and the controls exist. On a busy lock it sets mReadoutsDue
// and returns, so the whole update is retried later. Every readout and lamp is then drawn from the
// single copy r.
void Orvalen3::UpdateReadouts(bool timeRunning)
{
  if (!mLayoutDone || !EditorControlsReady())
    return;
  MeterReadings r;
  if (!TakeMeterReadings(r))
  {
    mReadoutsDue = true;
    return;
  }
  IGraphics* g = GetUI();
  const double ref = mRefOffset;
  const int gating = mGateMode;
  const bool dial = gating == kGatingDial;
  const auto& il = mReadouts[kReadoutIL];
  const auto& sl = mReadouts[kReadoutSL];
  const auto& ml = mReadouts[kReadoutML];
  const auto& range = mReadouts[kReadoutRange];
  const auto& peak = mReadouts[kReadoutTruePeak];
  // Sums the counts of one alert, or of two when b is given; the default b of -1 adds nothing.
  // These counts come from mAlerts directly, not from the copy.
  auto count = [this](int a, int b = -1) {
    return mAlerts[a].Count() + (b >= 0 ? mAlerts[b].Count() : 0);
  };
  // An alert counts as enabled when its copied mode is above zero.
  auto on = [&r](int a) { return r.alertMode[a] > 0; };

  // time starts at all zeros. Timer mode 1 with an empty log, or any unknown timer mode, therefore
  // shows zero time.
  TimeParts time;
  switch (static_cast<int>(mTimerMode))
  {
  case 0:
    time = FromClock(r.clock);
    break;
  case 1:
  {
    // The binding writes the host position outside the process lock, so it is not read here;
    // the newest log record holds the position of its step, at most 100 ms ago.
    auto log = mLogRecords.Read();
    if (log.Count() > 0)
    {
      const LogRecord& last = log[log.Count() - 1];
      time = {last.mHours, last.mMinutes, last.mSeconds, last.mTenths};
    }
    break;
  }
  case 2:
    time = FromWallClock();
    break;
  default:
    break;
  }

  // IL
  SetReadoutText(il.mValue, r.integrated, ref, kNoValueFloor, r.hasIntegrated, nullptr, 1);
  // The program sub-value and the dialogue highlight are written only in Dial gating; in other
  // modes they keep their last values, and RefreshReadoutLabels hides them.
  if (dial)
  {
    SetReadoutText(il.mSubValue, r.programIntegrated, ref, kNoValueFloor, r.programHasBlocks, "IL", 1);
    SetControlValueIfChanged(il.mHighlight, r.dialogPresence ? 1.0 : 0.0);
  }
  // The count shown is for the Dial pair of IL alerts in Dial gating, and for the ordinary IL pair
  // otherwise.
  SetText(g, il.mExtra1, CountText(dial ? count(kAlertILDialMin, kAlertILDialMax) : count(kAlertILMin, kAlertILMax)));

  // SL
  SetReadoutText(sl.mValue, r.shortTerm, ref, kNoValueFloor, true, nullptr, 1);
  SetText(g, sl.mSubValue, MaxReadoutText(r.shortTermMax, ref));
  SetText(g, sl.mExtra1, CountText(count(kAlertSLMin, kAlertSLMax)));

  // ML, or the dialogue percentage in Dial gating
  if (dial)
    SetReadoutText(ml.mValue, r.dialogRatio * 100.0, 0.0, 0.0, r.hasIntegrated, "", 0);
  else if (gating >= 0 && gating < kGatingDial)
  {
    SetReadoutText(ml.mValue, r.momentary, ref, kNoValueFloor, true, nullptr, 1);
    SetText(g, ml.mSubValue, MaxReadoutText(r.momentaryMax, ref));
  }

  // The time text is written only while time runs, so it holds its last value when stopped.
  if (timeRunning)
    SetText(g, mReadouts[kReadoutTime].mValue, TimeText(time.hours, time.minutes, time.seconds, time.tenths));

  // Range: LRA, PLR or PSR
  const int rangeMode = mLRangeMode;
  // Mode 0 is LRA, 1 is PLR and 2 is PSR. The range figures themselves use reference 0, while
  // LRA's low and high levels use the reference offset. A mode outside 0 to 2 writes nothing.
  switch (rangeMode)
  {
  case 0:
    SetReadoutText(range.mValue, r.range, 0.0, kNoValueFloor, r.hasRange, nullptr, 1);
    SetReadoutText(range.mExtra1, r.rangeLow, ref, kNoValueFloor, r.hasRange, nullptr, 1);
    SetReadoutText(range.mExtra2, r.rangeHigh, ref, kNoValueFloor, r.hasRange, nullptr, 1);
    if (dial)
      SetReadoutText(range.mSubValue, r.programRange, 0.0, kNoValueFloor, r.programHasRange, "LRA", 1);
    else
      SetReadoutText(range.mSubValue, r.psr, 0.0, kNoValueFloor, r.shortTermHasData, "PSR", 1);
    break;
  case 1:
    SetReadoutText(range.mValue, r.plr, 0.0, kNoValueFloor, true, nullptr, 1);
    SetReadoutText(range.mSubValue, r.psr, 0.0, kNoValueFloor, r.shortTermHasData, "PSR", 1);
    break;
  case 2:
    SetReadoutText(range.mValue, r.psr, 0.0, kNoValueFloor, r.shortTermHasData, nullptr, 1);
    SetReadoutText(range.mSubValue, r.psrMin, 0.0, kNoValueFloor, r.shortTermHasData, "Min", 1);
    break;
  default:
    break;
  }

  // Peak
  const bool truePeak = mTruePeakMode != 0;
  const int peakAlert = truePeak ? kAlertTPMax : kAlertPeakMax;
  SetReadoutText(peak.mValue, truePeak ? r.truePeakMax : r.samplePeakMax, 0.0, kNoValueFloor, true, nullptr, 1);
  SetText(g, peak.mExtra1, CountText(count(peakAlert)));

  // Lamps
  const int ilMin = dial ? kAlertILDialMin : kAlertILMin;
  const int ilMax = dial ? kAlertILDialMax : kAlertILMax;
  SetMinMaxAlertLED(il.mLed, mAlerts[ilMin], r.alertMode[ilMin], mAlerts[ilMax], r.alertMode[ilMax],
                    (on(ilMin) || on(ilMax)) && r.hasIntegrated);
  SetMinMaxAlertLED(sl.mLed, mAlerts[kAlertSLMin], r.alertMode[kAlertSLMin], mAlerts[kAlertSLMax],
                    r.alertMode[kAlertSLMax], (on(kAlertSLMin) || on(kAlertSLMax)) && r.shortTermHasData);
  // In Dial gating the ML lamp follows only the dialogue minimum alert, in step with the
  // percentage shown in that readout.
  if (dial)
    SetAlertLED(ml.mLed, mAlerts[kAlertDialogMin], r.alertMode[kAlertDialogMin],
                on(kAlertDialogMin) && r.hasIntegrated);
  else
    SetMinMaxAlertLED(ml.mLed, mAlerts[kAlertMLMin], r.alertMode[kAlertMLMin], mAlerts[kAlertMLMax],
                      r.alertMode[kAlertMLMax], (on(kAlertMLMin) || on(kAlertMLMax)) && r.momentaryHasData);
  switch (rangeMode)
  {
  case 0:
  {
    const int a = dial ? kAlertLRADialMin : kAlertLRAMin;
    SetAlertLED(range.mLed, mAlerts[a], r.alertMode[a], on(a) && r.hasRange);
    break;
  }
  case 1:
    SetAlertLED(range.mLed, mAlerts[kAlertPLRMin], r.alertMode[kAlertPLRMin], on(kAlertPLRMin) && r.hasIntegrated);
    break;
  case 2:
    SetAlertLED(range.mLed, mAlerts[kAlertPSRMin], r.alertMode[kAlertPSRMin],
                on(kAlertPSRMin) && r.shortTermHasData);
    break;
  default:
    break;
  }
  // The peak lamp depends only on its alert being enabled; no data flag is checked.
  SetAlertLED(peak.mLed, mAlerts[peakAlert], r.alertMode[peakAlert], on(peakAlert));
}
