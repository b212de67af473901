#include "kit/IEditorDelegate.h"

#include <memory>

IEditorDelegate::IEditorDelegate(int nParams)
{
  for (int i = 0; i < nParams; ++i)
    mParams.Add(std::make_unique<IParam>());
}

IEditorDelegate::~IEditorDelegate() = default;

void IEditorDelegate::OnParamChange(int, EParamSource, int) {}

void IEditorDelegate::OnUIOpen()
{
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, GetParam(i)->Value(), false);
}

void IEditorDelegate::OnUIClose() {}

void IEditorDelegate::SendParameterValueFromDelegate(int, double, bool) {}

void IEditorDelegate::SendParameterValueFromUI(int paramIdx, double normalizedValue, bool callOnParamChange)
{
  IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  param->SetNormalized(normalizedValue);
  if (callOnParamChange)
    OnParamChange(paramIdx, kUI, -1);
}

void IEditorDelegate::BeginInformHostOfParamChangeFromUI(int) {}

void IEditorDelegate::EndInformHostOfParamChangeFromUI(int) {}
