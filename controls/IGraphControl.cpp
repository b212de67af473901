/*
 * Sets up the loudness graph's geometry, text styles and scale, and turns mouse gestures into
 * reported actions; drawing is in IGraphControl::Frame and the functions after it. Levels are
 * stored relative to mRefOffset and whole dB, and every fraction of the graph's height is derived
 * from mMin and mRange, so SetScale has to come before SetLevelColors. A gesture that would change
 * a setting only calls Report, which publishes a sub-command in mAction for the length of one
 * OnParamChange call. The view end is moved here only while the graph is frozen (mScroll 0), and
 * never past mFrozenCount.
 */
#include "controls/IGraphControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controls/ValueText.h"
#include "kit/IEditorDelegate.h"

namespace
{
// Bins of the distribution: one per dB of the axis; absurd axes must not allocate without bound.
constexpr int kMaxBins = 1 << 16;

// Non-finite values give 0 and the rest are clamped to ±2e9 before the cast, so the int conversion
// cannot overflow: 3.7 gives 3, -3.7 gives -3, NaN gives 0.
int Trunc(double v) { return std::isfinite(v) ? int(std::clamp(std::trunc(v), -2e9, 2e9)) : 0; }

// A range of pixels or panning that cannot overflow an int when added to a record index.
int ClampIndex(long long v, int lo, int hi) { return int(std::max<long long>(lo, std::min<long long>(v, hi))); }
} // namespace

IGraphControl::IGraphControl(const IRECT& bounds, int actionParamIdx)
  : IControl(bounds), mActionParamIdx(actionParamIdx)
{
  UpdateRects();
  mUnit.Set("dBFS");
  mTextSize = 10;
  UpdateTextStyles();
  // 6 dB over -60 dB at offset 0 gives mRange 66, target -18 and both ratio minima 12.
  SetScale(6, -60, 0, -18, 12, 12, 0);
  // SetLevelColors has not run yet, so the default splits are turned into fractions here: split 0
  // gives (0 + 60) / 66 ≈ 0.909.
  for (int i = 0; i < 4; ++i)
    mZoneFractions[i] = mRange > 0 ? (mSplits[i] - mMin) / mRange : 0.0;
  SetDirty(true);
}

void IGraphControl::SetStyle(int textSize, const IColor& textColor, const IColor& markLineColor,
                             const IColor& majorTickColor, const IColor& minorTickColor, WDL_String unit)
{
  mTextSize = textSize;
  mTextColor = textColor;
  mMarkLineColor = markLineColor;
  mMajorTickColor = majorTickColor;
  mMinorTickColor = minorTickColor;
  mUnit = unit;
  UpdateTextStyles();
  UpdateRects();
  SetDirty(true);
}

double IGraphControl::BandFraction(double minimum, int end) const
{
  // End 0 is the lower edge and end 1 the upper edge of a band `minimum` wide, centred on mMid:
  // mMid -27 with minimum 12 gives -33 at end 0, fraction 27 / 66 ≈ 0.409.
  const double level = end == 0 ? mMid - minimum / 2 : mMid + minimum / 2;
  return mRange != 0 ? (level - mMin) / mRange : 0.0;
}

void IGraphControl::SetScale(double max, double min, double refOffset, double target, double plrMin, double psrMin,
                             int scaleMode)
{
  mRefOffset = refOffset;
  // Rounded to the nearest whole dB after the offset is taken off: a max of 6.4 at offset 0
  // becomes 6.
  mMax = std::floor(max - refOffset + 0.5);
  mMin = std::floor(min - refOffset + 0.5);
  mRange = mMax - mMin;
  mMid = (mMax + mMin) / 2;
  LevelScaleMarks::Steps(mRange, mLabelStep, mTickStep);
  mTargetRel = target - refOffset;
  mTargetFraction = mRange != 0 ? (mTargetRel - mMin) / mRange : 0.0;
  mPlrMin = plrMin;
  mPsrMin = psrMin;
  for (int e = 0; e < 2; ++e)
  {
    mPlrBand[e] = BandFraction(mPlrMin, e);
    mPsrBand[e] = BandFraction(mPsrMin, e);
  }
  mScaleMode = scaleMode;
  // One bin per dB of the absolute span, so 6 over -60 gives 66 bins; mBins always keeps at least
  // one entry even when the span is zero or negative.
  mNumBins = std::clamp(Trunc(max - min), 0, kMaxBins);
  mBins.assign(size_t(std::max(1, mNumBins)), 0);
  SetDirty(true);
}

void IGraphControl::SetLevelColors(const IColor& zone1, double split1, const IColor& zone2, double split2,
                                   const IColor& zone3, double split3, const IColor& zone4, double split4,
                                   const IColor& zone5, const IColor& ilLineColor, const IColor& storedColor,
                                   const IColor& lraColor, const IColor& pxrLineColor, const IColor& pxrHighColor,
                                   const IColor& pxrLowColor, const IColor& targetColor, const IColor& dialogColor,
                                   const IColor& markerColor, const IColor& minAlertColor,
                                   const IColor& maxAlertColor)
{
  const IColor zones[5] = {zone1, zone2, zone3, zone4, zone5};
  std::copy(std::begin(zones), std::end(zones), mZoneColors);
  const double splits[4] = {split1, split2, split3, split4};
  for (int i = 0; i < 4; ++i)
  {
    mSplits[i] = splits[i] - mRefOffset;
    mZoneFractions[i] = mRange != 0 ? (mSplits[i] - mMin) / mRange : 0.0;
  }
  mILLineColor = ilLineColor;
  mStoredColor = storedColor;
  mLRAColor = lraColor;
  mPxRLineColor = pxrLineColor;
  mPxRHighColor = pxrHighColor;
  mPxRLowColor = pxrLowColor;
  mTargetColor = targetColor;
  mDialogColor = dialogColor;
  mMarkerColor = markerColor;
  mMinAlertColor = minAlertColor;
  mMaxAlertColor = maxAlertColor;
  SetDirty(true);
}

void IGraphControl::SetTimeScale(int index)
{
  // Out-of-range indices fall back to 1.0. Index 9 gives 30, which the drawing turns into a 900 s
  // window (30 times the scale).
  mTimeScale = (index >= 0 && index < 18 && index != 2) ? kTimeScales[index] : 1.0;
  SetDirty(true);
}

void IGraphControl::SetScroll(int run)
{
  mScroll = run;
  if (run == 0)
  {
    // The count is taken once at freezing, so records appended later cannot be panned into.
    mFrozenCount = mRecords ? mRecords->Count() : 0;
    mViewEnd = mFrozenCount;
  }
  SetDirty(true);
}

void IGraphControl::UpdateRects()
{
  const float L = mRECT.L, T = mRECT.T, R = mRECT.R, B = mRECT.B;
  mLabelRect = IRECT(L, T + 10, L + 26, B - 20);
  mDistributionFrameRect = IRECT(L + 28, T + 10, L + 74, B - 20);
  mDistributionRect = IRECT(L + 32, T + 10, L + 72, B - 20);
  // The graph moves right to make room for the distribution column, so UpdateRects must run again
  // after mDistributionMode changes.
  mGraphRect = IRECT(mDistributionMode > 0 ? L + 78 : L + 30, T + 10, R - 6, B - 20);
  mOverviewRect = IRECT(mGraphRect.L, B - 18, R - 6, B);
}

void IGraphControl::UpdateTextStyles()
{
  mHoverTextSize = mTextSize + 3;
  mLabelText = IText(float(mTextSize), mTextColor, "Roboto-Regular", EAlign::Far, EVAlign::Middle);
  mHoverText = IText(float(mHoverTextSize), mTextColor, "Roboto-Regular", EAlign::Near, EVAlign::Middle);
}

void IGraphControl::OnResize()
{
  UpdateTextStyles();
  UpdateRects();
}

// Bounded so that steps, twice the step and pans stay far inside an int whatever the time scale.
int IGraphControl::DecimationStep() const { return std::clamp(Trunc(mTimeScale), 1, 1 << 24); }

// The result is twice the time scale in records per pixel, at least 1: a scale of 0.5 gives 1 and
// a scale of 30 gives 60.
int IGraphControl::PanStep() const { return std::clamp(Trunc(2 * mTimeScale), 1, 1 << 25); }

void IGraphControl::Report(int action)
{
  // mAction holds the sub-command only while the delegate handles the change; after that it is
  // back at kGraphActionNone.
  mAction = action;
  if (IEditorDelegate* d = GetDelegate())
    d->OnParamChange(mActionParamIdx, kUI, -1);
  mAction = kGraphActionNone;
}

void IGraphControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mMouseX = x;
  mMouseY = y;
  mHover = false;
  mHorizontalLock = mVerticalLock = false;
  // The zero-delta drag sets no lock while running, so a click alone only stops the graph when it
  // lands in the overview.
  OnMouseDrag(x, y, 0.f, 0.f, mod);
}

void IGraphControl::OnMouseUp(float x, float y, const IMouseMod&)
{
  mMouseX = x;
  mMouseY = y;
  mHover = true;
  mHorizontalLock = mVerticalLock = false;
}

void IGraphControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod&)
{
  mMouseX = x;
  mMouseY = y;
  const bool inGraph = Inside(mGraphRect, x, y);
  const bool inOverview = Inside(mOverviewRect, x, y);
  if (inGraph)
  {
    // While frozen, vertical and horizontal motion both act at once. While running, the first move
    // with a dominant axis picks one lock, and an equal move picks none.
    if (mScroll == 0)
      mHorizontalLock = mVerticalLock = true;
    else if (!mHorizontalLock && !mVerticalLock)
    {
      if (std::fabs(dX) > std::fabs(dY))
        mHorizontalLock = true;
      else if (std::fabs(dX) < std::fabs(dY))
        mVerticalLock = true;
    }
    if (mVerticalLock)
    {
      // Downward motion (positive dY) reports a range shift up.
      if (dY > 0)
        Report(kGraphActionRangeUp);
      else if (dY < 0)
        Report(kGraphActionRangeDown);
    }
    if (mScroll != 0 && mHorizontalLock)
    {
      Report(kGraphActionStop);
      SetDirty(true);
    }
  }
  if (inOverview && mScroll != 0)
  {
    Report(kGraphActionStop);
    SetDirty(true);
  }
  if (mScroll != 0)
    return;
  // Whole pixels times the pan step: dX 3.7 with a step of 60 pans 180 records. The graph pans
  // against the motion and the overview with it.
  const long long pan = (long long)Trunc(dX) * PanStep();
  if (inGraph && pan != 0)
  {
    // MinViewEnd is applied before the clamp, so when mFrozenCount is below it (for example 1
    // against 2), the end settles at mFrozenCount.
    mViewEnd = ClampIndex(std::max<long long>((long long)mViewEnd - pan, MinViewEnd()), 0, mFrozenCount);
    SetDirty(true);
  }
  if (inOverview && pan != 0)
  {
    mViewEnd = ClampIndex(std::max<long long>((long long)mViewEnd + pan, MinViewEnd()), 0, mFrozenCount);
    SetDirty(true);
  }
}

void IGraphControl::OnMouseWheel(float x, float y, const IMouseMod& mod, float delta)
{
  mMouseX = x;
  mMouseY = y;
  if (mod.S)
  {
    if (delta > 0)
      Report(kGraphActionWiderRange);
    else if (delta < 0)
      Report(kGraphActionNarrowerRange);
  }
  else if (mod.C)
  {
    if (mScroll != 0)
    {
      Report(kGraphActionStop);
      SetDirty(true);
    }
    else if (Inside(mGraphRect, x, y) && delta != 0)
    {
      // Fractions of a wheel notch truncate to no pan at all; each whole notch pans eight times a
      // drag pixel.
      const long long pan = (long long)Trunc(delta) * PanStep() * 8;
      mViewEnd = ClampIndex(std::max<long long>((long long)mViewEnd - pan, MinViewEnd()), 0, mFrozenCount);
      SetDirty(true);
    }
  }
  else if (delta > 0)
    Report(kGraphActionLongerTime);
  else if (delta < 0)
    Report(kGraphActionShorterTime);
}

void IGraphControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IControl::OnMouseOver(x, y, mod);
  mMouseX = x;
  mMouseY = y;
  if (Inside(mGraphRect, x, y))
  {
    mHover = true;
    // The hover action is reported on every move inside the graph, not only on entering it.
    Report(kGraphActionHover);
  }
  else
    mHover = false;
  SetDirty(true);
}

void IGraphControl::OnMouseOut()
{
  IControl::OnMouseOut();
  // -1 puts the pointer outside every rect, so the drawing shows no hover.
  mMouseX = mMouseY = -1.f;
  mHover = false;
  SetDirty(true);
}

std::vector<std::string> IGraphControl::HoverRows(const LogRecord& r, const LogRecord* v) const
{
  // With a stored record each value reads "live/stored"; without one, only the live value is
  // shown.
  auto pair = [&](double a, double b) { return v ? ValueText(a) + "/" + ValueText(b) : ValueText(a); };
  // Gating mode 3 tags IL and LRA with "D".
  const std::string dial = r.mGatingMode == 3 ? "D" : "";
  std::vector<std::string> rows;
  char time[64];
  std::snprintf(time, sizeof time, "Time: %02d:%02d:%02d.%01d", r.mHours, r.mMinutes, r.mSeconds, r.mTenths);
  rows.push_back(time);
  // Levels are shown relative to the reference offset, while LRA and the ratios are shown as they
  // are.
  rows.push_back("IL" + dial + ": " + pair(r.mIL - mRefOffset, v ? v->mIL - mRefOffset : 0));
  rows.push_back("SL: " + pair(r.mSL - mRefOffset, v ? v->mSL - mRefOffset : 0));
  rows.push_back("ML: " + pair(r.mML - mRefOffset, v ? v->mML - mRefOffset : 0));
  // An LRA at or below -144 counts as no value and shows a dash.
  if (r.mLRA <= -144)
    rows.push_back("LRA" + dial + ": " + (v ? "-/-" : "-"));
  else
    rows.push_back("LRA" + dial + ": " + pair(r.mLRA, v ? v->mLRA : 0));
  // The live ratio is clamped at zero, but the stored one is printed as it is.
  rows.push_back("PLR: " + pair(std::max(r.mPLR, 0.0), v ? v->mPLR : 0));
  rows.push_back("PSR: " + pair(std::max(r.mPSR, 0.0), v ? v->mPSR : 0));
  // The peak row appears only for peak modes 0 (sample) and 1 (true peak).
  if (r.mPeakMode == 0)
    rows.push_back("PK: " + pair(r.mPeak, v ? v->mPeak : 0));
  else if (r.mPeakMode == 1)
    rows.push_back("TP: " + pair(r.mTruePeak, v ? v->mTruePeak : 0));
  return rows;
}
