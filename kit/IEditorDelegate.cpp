#include "kit/IEditorDelegate.h"

#include "kit/graphics/IGraphics.h"

#include <cmath>
#include <memory>

IEditorDelegate::IEditorDelegate(int nParams)
  : mControlValuePending(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(nParams > 0 ? nParams : 0))),
    mShownChanges(static_cast<size_t>(nParams > 0 ? nParams : 0))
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
  mUIThread.store(std::this_thread::get_id());
  if (mLayoutFunc)
  {
    mGraphics->SetLayoutFunc(mLayoutFunc);
    mLayoutFunc(mGraphics.get());
  }
  OnUIOpen();
  return mGraphics.get();
}

bool IEditorDelegate::EditorPixelSize(int& width, int& height)
{
  std::unique_ptr<IGraphics> probe;
  const IGraphics* g = mGraphics.get();
  if (!g && mMakeGraphicsFunc)
    g = (probe = mMakeGraphicsFunc()).get();
  if (!g)
    return false;
  width = int(std::lround(g->Width() * g->GetDrawScale()));
  height = int(std::lround(g->Height() * g->GetDrawScale()));
  return width > 0 && height > 0;
}

void IEditorDelegate::CloseWindow()
{
  if (!mGraphics)
    return;
  OnUIClose();
  mGraphics.reset();
  mUIThread.store(std::thread::id());
}

void IEditorDelegate::OnParamChange(int, EParamSource, int) {}

void IEditorDelegate::OnUIOpen()
{
  for (int i = 0; i < NParams(); ++i)
    if (const IParam* param = GetParam(i))
    {
      // The count before the value: a change in between is shown again at the next tick.
      mShownChanges[static_cast<size_t>(i)] = param->ChangeCount();
      SendParameterValueFromDelegate(i, param->Value(), false);
    }
}

void IEditorDelegate::OnUIClose() {}

void IEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  if (std::this_thread::get_id() != mUIThread.load())
  {
    // Not the editor's thread (an audio-thread change, or no editor): the idle tick shows
    // the parameter's value then.
    mControlValuePending[static_cast<size_t>(paramIdx)].store(true, std::memory_order_release);
    mAnyControlValuePending.store(true, std::memory_order_release);
    return;
  }
  if (mGraphics)
    mGraphics->SetControlValueFromDelegate(paramIdx, normalized ? value : param->ToNormalized(value));
}

void IEditorDelegate::ShowPendingControlValues()
{
  if (!OnEditorThread())
    return;
  // Lowered before the scan: a value sent meanwhile raises it again for the next tick.
  const bool anySent = mAnyControlValuePending.load(std::memory_order_relaxed) &&
                       mAnyControlValuePending.exchange(false, std::memory_order_acq_rel);
  for (int i = 0; i < NParams(); ++i)
  {
    const size_t k = static_cast<size_t>(i);
    const bool sent = anySent && mControlValuePending[k].exchange(false, std::memory_order_acq_rel);
    const IParam* param = GetParam(i);
    if (!param)
      continue;
    // Parameters change on paths that never reach a control (host changes, restores, the plug-in's
    // own settings): the count catches them all. Read before the value, so a later change shows at
    // the next tick.
    const uint32_t changes = param->ChangeCount();
    if (changes != mShownChanges[k])
    {
      mShownChanges[k] = changes;
      SendParameterValueFromDelegate(i, param->Value(), false);
    }
    else if (sent && mGraphics)
      mGraphics->SetControlValueFromDelegate(i, param->GetNormalized());
  }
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
