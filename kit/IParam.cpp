/*
 * Describes one plug-in parameter: its type, range, step, texts and the current value, which is
 * kept in atomics together with the previous value and a change counter. Init normalises its input
 * (non-finite bounds, swapped bounds, invalid steps) and derives the step divisor and display
 * precision that Constrain and GetDisplay then use. Every value written goes through Constrain,
 * and the normalised calls map linearly between 0..1 and min..max. Each Set or SetNormalized
 * raises the change count, which editor code can compare to catch changes.
 */
#include "kit/IParam.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/WDL_String.h"

namespace
{
const char* NonNull(const char* s) { return s ? s : ""; }

// Decimals needed to show a multiple of step exactly (0.01 gives 2, 1 gives 0).
int PrecisionOfStep(double step)
{
  // Steps of 1 or more, zero or NaN show no decimals.
  if (!(step > 0.0) || step >= 1.0)
    return 0;
  double scaled = step;
  for (int p = 0; p < 10; ++p)
  {
    // The tolerance absorbs binary error: 0.01 scaled twice is 1.0000000000000002, still counted
    // as whole at p = 2.
    if (std::fabs(scaled - std::round(scaled)) < 1e-9 * std::max(1.0, scaled))
      return p;
    scaled *= 10.0;
  }
  return 10;
}

// The integral inverse of a step like 0.1 (10), or 0 when the step has none.
double StepDivisor(double step)
{
  if (!(step > 0.0))
    return 0.0;
  const double inverse = 1.0 / step;
  const double inverseRounded = std::round(inverse);
  // 0.1 gives 10; 0.3 gives 3.33..., which is not integral, so 0.
  if (inverseRounded >= 1.0 && std::fabs(inverse - inverseRounded) < 1e-9 * inverseRounded)
    return inverseRounded;
  return 0.0;
}

// Rounds to a multiple of step. For steps like 0.1 dividing by the integral inverse
// gives the nearest double (-46 / 10 is -4.6, while -46 * 0.1 is not).
double RoundToStep(double value, double step, double divisor)
{
  if (!(step > 0.0))
    return value;
  if (divisor > 0.0)
    return std::round(value * divisor) / divisor;
  // Multiples are counted from zero, not from the minimum.
  return std::round(value / step) * step;
}
} // namespace

void IParam::Init(EParamType type, const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label, int flags, const char* group, EParamUnit unit)
{
  mType = type;
  mName = NonNull(name);
  mLabel = NonNull(label);
  mGroup = NonNull(group);
  mFlags = flags;
  mUnit = unit;
  if (!std::isfinite(minVal))
    minVal = 0.0;
  // A non-finite maximum collapses the range onto the minimum, so the parameter holds one value.
  if (!std::isfinite(maxVal))
    maxVal = minVal;
  mMin = std::min(minVal, maxVal);
  mMax = std::max(minVal, maxVal);
  mStep = (std::isfinite(step) && step > 0.0) ? step : 0.0;
  // Int, enum and bool parameters always step by 1 and carry kFlagStepped, whatever step was
  // passed.
  if (type != kTypeDouble)
  {
    mStep = 1.0;
    mFlags |= kFlagStepped;
  }
  mStepDivisor = StepDivisor(mStep);
  mDisplayPrecision = type == kTypeDouble ? PrecisionOfStep(mStep) : 0;
  mDisplayTexts.clear();
  // Constrain only reads mDefault for NaN, which the isfinite test excludes; clearing it leaves
  // nothing from an earlier Init.
  mDefault = 0.0;
  mDefault = Constrain(std::isfinite(defaultVal) ? defaultVal : mMin);
  mValue.store(mDefault, std::memory_order_relaxed);
  mPrevValue.store(mDefault, std::memory_order_relaxed);
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, EParamUnit unit)
{
  Init(kTypeDouble, name, defaultVal, minVal, maxVal, step, label, flags, group, unit);
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label, int flags,
                     const char* group)
{
  Init(kTypeInt, name, defaultVal, minVal, maxVal, 1.0, label, flags, group, kUnitCustom);
}

void IParam::InitEnum(const char* name, int defaultVal, int nEnums, const char* label, int flags, const char* group)
{
  // Enums run 0..nEnums-1; with no items the range is the single value 0.
  Init(kTypeEnum, name, defaultVal, 0, std::max(nEnums - 1, 0), 1.0, label, flags, group, kUnitCustom);
}

void IParam::InitEnum(const char* name, int defaultVal, std::initializer_list<const char*> items, int flags,
                      const char* group)
{
  InitEnum(name, defaultVal, static_cast<int>(items.size()), "", flags, group);
  int i = 0;
  for (const char* item : items)
    SetDisplayText(i++, item);
}

void IParam::InitBool(const char* name, bool defaultVal, const char* label, int flags, const char* group,
                      const char* offText, const char* onText)
{
  Init(kTypeBool, name, defaultVal ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, flags, group, kUnitCustom);
  SetDisplayText(0.0, offText);
  SetDisplayText(1.0, onText);
}

void IParam::SetDisplayText(double value, const char* text)
{
  for (auto& entry : mDisplayTexts)
    if (entry.first == value)
    {
      entry.second = NonNull(text);
      return;
    }
  // A new value appends, keeping the order used by GetDisplayTextAtIdx.
  mDisplayTexts.emplace_back(value, NonNull(text));
}

const char* IParam::GetDisplayText(double value) const
{
  for (const auto& entry : mDisplayTexts)
    if (entry.first == value)
      return entry.second.c_str();
  return nullptr;
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* value) const
{
  if (idx < 0 || idx >= NDisplayTexts())
    return nullptr;
  const auto& entry = mDisplayTexts[static_cast<size_t>(idx)];
  if (value)
    *value = entry.first;
  return entry.second.c_str();
}

bool IParam::MapDisplayText(const char* text, double* value) const
{
  if (!text)
    return false;
  for (const auto& entry : mDisplayTexts)
    if (entry.second == text)
    {
      if (value)
        *value = entry.first;
      return true;
    }
  return false;
}

double IParam::Constrain(double value) const
{
  if (std::isnan(value))
    return mDefault;
  // Rounding can step past a bound: range 0..1 with step 0.4 turns 1 into 1.2, which the second
  // clamp brings back to 1.
  const double stepped = RoundToStep(std::clamp(value, mMin, mMax), mStep, mStepDivisor);
  return std::clamp(stepped, mMin, mMax);
}

double IParam::NormalizedOf(double value) const
{
  const double range = mMax - mMin;
  // An empty range, min equal to max, maps every value to 0.
  if (!(range > 0.0))
    return 0.0;
  return std::clamp((value - mMin) / range, 0.0, 1.0);
}

double IParam::ToNormalized(double nonNormalizedValue) const { return NormalizedOf(Constrain(nonNormalizedValue)); }

double IParam::FromNormalized(double normalizedValue) const
{
  if (std::isnan(normalizedValue))
    return mDefault;
  // Out-of-range input is clamped first: 1.5 maps to the maximum.
  return Constrain(mMin + std::clamp(normalizedValue, 0.0, 1.0) * (mMax - mMin));
}

void IParam::Set(double value)
{
  // NaN leaves value, previous value and change count untouched.
  if (std::isnan(value))
    return;
  mPrevValue.store(Value(), std::memory_order_relaxed);
  mValue.store(Constrain(value), std::memory_order_relaxed);
  // The release increment publishes the new value to a reader that loads the count with acquire.
  mChanges.fetch_add(1, std::memory_order_release);
}

void IParam::SetNormalized(double normalizedValue)
{
  if (std::isnan(normalizedValue))
    return;
  // FromNormalized constrains already, and constraining is idempotent.
  const double value = FromNormalized(normalizedValue);
  mPrevValue.store(Value(), std::memory_order_relaxed);
  mValue.store(value, std::memory_order_relaxed);
  mChanges.fetch_add(1, std::memory_order_release);
}

void IParam::GetDisplay(WDL_String& display, bool withDisplayText) const
{
  GetDisplay(Value(), false, display, withDisplayText);
}

void IParam::GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText) const
{
  if (normalized)
    value = FromNormalized(value);
  if (withDisplayText)
    if (const char* text = GetDisplayText(value))
    {
      display.Set(text);
      return;
    }
  if (mType == kTypeDouble)
  {
    display.SetFormatted(64, "%.*f", mDisplayPrecision, value);
    // A value that rounds to zero shows as zero, not "-0.0".
    if (display.Get()[0] == '-' && std::strspn(display.Get() + 1, "0.") == static_cast<size_t>(display.GetLength() - 1))
      display.DeleteSub(0, 1);
  }
  else
    display.SetFormatted(32, "%d", static_cast<int>(std::lround(value)));
}
