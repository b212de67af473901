/*
 * Turns the parameter table into the settings mirrors and the host's parameters. InitDefaults
 * writes each row's default into the mirror that row names. InitParams then initialises every host
 * parameter in table order, taking its default from that mirror's current value when the row has
 * one. It then creates the factory presets and adds "Fixed GUI Scale" as an extra parameter.
 */
#include <memory>

#include "plugin/Orvalen3.h"
#include "plugin/Orvalen3ParamTable.h"

namespace
{
// The caller passes the default, so a mirror's value can replace the row's.
void InitParam(IParam& param, const ParamDef& def, double defaultVal)
{
  switch (def.kind)
  {
  case ParamDef::kDouble:
    param.InitDouble(def.name, defaultVal, def.minVal, def.maxVal, def.step, def.unit, def.flags, def.group,
                     IParam::kUnitCustom);
    if (def.text)
      param.SetDisplayText(def.textValue, def.text);
    break;
  case ParamDef::kInt:
    param.InitInt(def.name, static_cast<int>(defaultVal), static_cast<int>(def.minVal), static_cast<int>(def.maxVal),
                  def.unit, def.flags, def.group);
    break;
  case ParamDef::kEnum:
    param.InitEnum(def.name, static_cast<int>(defaultVal), static_cast<int>(def.items.size()), def.unit, def.flags,
                   def.group);
    // Item i labels value i, so three items label 0, 1 and 2.
    for (size_t i = 0; i < def.items.size(); ++i)
      param.SetDisplayText(static_cast<double>(i), def.items[i]);
    break;
  }
}
} // namespace

void Orvalen3::InitDefaults()
{
  static constexpr const char* kUnitLabelTexts[5] = {"dB", "LU", "LK", "FS", ""};
  for (int i = 0; i < 5; ++i)
    mUnitLabels[i] = mUnitLabelsAlt[i] = kUnitLabelTexts[i];
  mTruePeakLabel = "TP";
  mPeakLabels[0] = "Peak Max";
  mPeakLabels[1] = "TruePeak Max";
  mRangeLabels[0] = "LRA";
  mRangeLabels[1] = "PLR";
  mRangeLabels[2] = "PSR";
  mRangeDialLabels[0] = "LRA DIAL";
  mRangeDialLabels[1] = "PLR DIAL";
  mRangeDialLabels[2] = "PSR DIAL";

  for (const ParamDef& def : kParamTable)
  {
    if (def.intMirror)
      (this->*def.intMirror) = static_cast<int>(def.defaultVal);
    else if (def.doubleMirror)
      (this->*def.doubleMirror) = def.defaultVal;
  }
}

void Orvalen3::InitParams()
{
  for (const ParamDef& def : kParamTable)
  {
    double defaultVal = def.defaultVal;
    if (def.intMirror)
      defaultVal = (this->*def.intMirror).load();
    else if (def.doubleMirror)
      defaultVal = (this->*def.doubleMirror).load();
    InitParam(*GetParam(def.idx), def, defaultVal);
  }

  CreateFactoryPresets();

  mExtraParamBase = kActionGuiScalePreset;
  IParam* fixedScale = mExtraParams.Add(std::make_unique<IParam>());
  // It is built from its own row's constant default, not from a mirror.
  InitParam(*fixedScale, kFixedGuiScaleParam, kFixedGuiScaleParam.defaultVal);
}
