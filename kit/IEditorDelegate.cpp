#include "kit/IEditorDelegate.h"

#include "kit/graphics/IGraphics.h"

#include <memory>

IEditorDelegate::IEditorDelegate(int nParams)
{
  for (int i = 0; i < nParams; ++i)
    mParams.Add(std::make_unique<IParam>());
}

IEditorDelegate::~IEditorDelegate() = default;

IGraphics* IEditorDelegate::OpenWindow()
{
  if (mGraphics)
    return mGraphics.get();
  if (!mMakeGraphicsFunc)
    return nullptr;
  mGraphics = mMakeGraphicsFunc();
  if (!mGraphics)
    return nullptr;
  if (mLayoutFunc)
  {
    mGraphics->SetLayoutFunc(mLayoutFunc);
    mLayoutFunc(mGraphics.get());
  }
  OnUIOpen();
  return mGraphics.get();
}

void IEditorDelegate::CloseWindow()
{
  if (!mGraphics)
    return;
  OnUIClose();
  mGraphics.reset();
}

void IEditorDelegate::OnParamChange(int, EParamSource, int) {}

void IEditorDelegate::OnUIOpen()
{
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, GetParam(i)->Value(), false);
}

void IEditorDelegate::OnUIClose() {}

void IEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  IParam* param = GetParam(paramIdx);
  if (!mGraphics || !param)
    return;
  mGraphics->SetControlValueFromDelegate(paramIdx, normalized ? value : param->ToNormalized(value));
}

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
