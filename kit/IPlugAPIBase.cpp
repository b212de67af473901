#include "kit/IPlugAPIBase.h"

#include "kit/IHostCallbacks.h"

IPlugAPIBase::IPlugAPIBase(const InstanceInfo& info, const Config& config)
  : IPluginBase(config, info.mAPI)
  , mHostCallbacks(info.mHostCallbacks)
  , mFormatHostData(info.mFormatHostData)
  , mParamChangedByHost(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(NParams())))
{
}

IPlugAPIBase::~IPlugAPIBase() = default;

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue, bool callOnParamChange)
{
  IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  param->SetNormalized(normalizedValue);
  InformHostOfParamChange(paramIdx, param->GetNormalized());
  if (callOnParamChange)
    OnParamChange(paramIdx, kUI, -1);
}

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double normalizedValue, bool callOnParamChange)
{
  SetParameterValue(paramIdx, normalizedValue, callOnParamChange);
}

void IPlugAPIBase::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  if (mHostCallbacks && GetParam(paramIdx))
    mHostCallbacks->InformHostOfParamChange(paramIdx, normalizedValue);
}

void IPlugAPIBase::BeginInformHostOfParamChange(int paramIdx)
{
  if (mHostCallbacks && GetParam(paramIdx))
    mHostCallbacks->BeginInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::EndInformHostOfParamChange(int paramIdx)
{
  if (mHostCallbacks && GetParam(paramIdx))
    mHostCallbacks->EndInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::InformHostOfPresetChange()
{
  if (mHostCallbacks)
    mHostCallbacks->InformHostOfPresetChange();
}

void IPlugAPIBase::OnIdle() {}

void IPlugAPIBase::SetParameterFromHost(int paramIdx, double normalizedValue, int sampleOffset)
{
  IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  param->SetNormalized(normalizedValue);
  mParamChangedByHost[static_cast<size_t>(paramIdx)].store(true, std::memory_order_release);
  OnParamChange(paramIdx, kHost, sampleOffset);
}

void IPlugAPIBase::OnIdleTick()
{
  // Editor work in turn with the window's own thread.
  EditorScope scope(*this);
  for (int i = 0; i < NParams(); ++i)
    if (mParamChangedByHost[static_cast<size_t>(i)].exchange(false, std::memory_order_acq_rel))
      SendParameterValueFromDelegate(i, GetParam(i)->Value(), false);
  ShowPendingControlValues();
  OnIdle();
}
