// The meter view at idle time: loudness bars, the range meter and the ten channel meters.
#include "controls/IDynaMeterControl.h"
#include "controls/IMeterControl.h"
#include "kit/graphics/IGraphics.h"
#include "plugin/Orvalen3.h"

// Pushes one snapshot of readings into the meter view, but only after layout and once the editor's
// controls are ready. If no snapshot can be taken, the meters stay as they are and mGraphDue is
// set.
void Orvalen3::UpdateMeterControls()
{
  if (!mLayoutDone || !EditorControlsReady())
    return;
  MeterReadings r;
  if (!TakeMeterReadings(r))
  {
    mGraphDue = true;
    return;
  }
  IGraphics* g = GetUI();
  // Slots whose control is missing, or is not an IMeterControl, come back null and are skipped.
  auto meter = [&](int slot) { return dynamic_cast<IMeterControl*>(g->GetControl(mMeterControls[slot])); };

  auto loudness = [&](IMeterControl* m, double value, double peak, int maxAlert) {
    if (!m)
      return;
    m->mValue = value;
    m->mPeakValue = peak;
    m->mAltValue = -144.0;
    m->mShowAltValue = 0;
    m->mAlert = mAlerts[maxAlert].Active() ? 1.0 : 0.0;
    m->SetDirty(true);
  };
  loudness(meter(2), r.shortTerm, r.shortTermMax, kAlertSLMax);
  loudness(meter(3), r.momentary, r.momentaryMax, kAlertMLMax);

  if (auto* dyna = dynamic_cast<IDynaMeterControl*>(g->GetControl(mMeterControls[4])))
  {
    const int mode = mLRangeMode;
    // Mode 0 (LRA) shows the low and high range bounds with no alert level. Modes 1 and 2 show PLR
    // or PSR against its minimum alert level. Any other mode leaves the control untouched.
    if (mode >= 0 && mode <= 2)
    {
      dyna->mLow = mode == 0 ? r.rangeLow : mode == 1 ? r.plr : r.psr;
      dyna->mHigh = mode == 0 ? r.rangeHigh : 0.0;
      dyna->mAlertLevel = mode == 0 ? 0.0 : r.alertLevel[mode == 1 ? kAlertPLRMin : kAlertPSRMin];
      dyna->mCentre = r.shortTermMax;
      dyna->mMode = mode;
      dyna->mActive = r.shortTermHasData;
      dyna->SetDirty(true);
    }
  }

  // A channel's lamp lights when the peak alert is on and its largest level exceeds the alert
  // level: with a level of -1.0, largest -0.5 lights it but -1.0 does not.
  const int peakAlert = mTruePeakMode != 0 ? kAlertTPMax : kAlertPeakMax;
  const bool alertOn = r.alertMode[peakAlert] > 0;
  const double alertLevel = r.alertLevel[peakAlert];
  for (int i = 0; i < kMaxChannels; ++i)
  {
    IMeterControl* m = meter(6 + i);
    if (!m)
      continue;
    const MeterReadings::Channel& ch = r.channels[i];
    m->SetValues(ch.fast, ch.meter, ch.peakHold, alertOn && ch.largest > alertLevel ? 1.0 : 0.0);
  }
}

void Orvalen3::MarkGraphDirty()
{
  IGraphics* g = GetUI();
  if (!g || !mControlsCreated)
    return;
  if (IControl* graph = g->GetControl(mGraphControlIdx))
    graph->SetDirty(true);
}
