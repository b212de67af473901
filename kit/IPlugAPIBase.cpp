#include "kit/IPlugAPIBase.h"

#include <algorithm>
#include <chrono>

#include "kit/IHostCallbacks.h"
#include "kit/IPlugConstants.h"

IPlugAPIBase::IPlugAPIBase(const InstanceInfo& info, const Config& config)
  : IPluginBase(config, info.mAPI)
  , mHostCallbacks(info.mHostCallbacks)
  , mFormatHostData(info.mFormatHostData)
  , mTimerThread([this] { TimerLoop(); })
{
}

IPlugAPIBase::~IPlugAPIBase() { StopBackgroundIdle(); }

void IPlugAPIBase::StartBackgroundIdle()
{
  std::lock_guard<std::mutex> lock(mTimerMutex);
  if (mTimerStopped)
    return;
  mTimerRunning = true;
  mTimerWake.notify_all();
}

void IPlugAPIBase::StopBackgroundIdle()
{
  {
    std::lock_guard<std::mutex> lock(mTimerMutex);
    mTimerRunning = false;
    mTimerStopped = true;
    mTimerWake.notify_all();
  }
  // A tick that stops its own timer cannot wait for itself; the thread ends after it.
  if (mTimerThread.joinable() && std::this_thread::get_id() != mTimerThread.get_id())
    mTimerThread.join();
}

void IPlugAPIBase::RunBackgroundIdle()
{
  std::lock_guard<std::mutex> lock(mTickMutex);
  mTickThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  OnBackgroundIdle();
  mTickThread.store(std::thread::id(), std::memory_order_relaxed);
}

void IPlugAPIBase::TimerLoop()
{
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::milliseconds(kIdleTimerMs);
  std::unique_lock<std::mutex> lock(mTimerMutex);
  auto next = Clock::now() + period;
  while (!mTimerStopped)
  {
    if (!mTimerRunning)
    {
      mTimerWake.wait(lock, [this] { return mTimerRunning || mTimerStopped; });
      next = Clock::now() + period;
      continue;
    }
    if (mTimerWake.wait_until(lock, next, [this] { return mTimerStopped; }))
      break;
    // A late tick starts the next period from now rather than catching up with a burst.
    next = std::max(next + period, Clock::now());
    lock.unlock();
    RunBackgroundIdle();
    lock.lock();
  }
}

bool IPlugAPIBase::HostTakesChangesFromBackgroundIdle() const
{
  return mHostCallbacks && mHostCallbacks->TakesChangesFromBackgroundIdle();
}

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
  // The parameter's change count brings the value to the controls at the next editor tick.
  param->SetNormalized(normalizedValue);
  OnParamChange(paramIdx, kHost, sampleOffset);
}

void IPlugAPIBase::OnIdleTick()
{
  // Where the host sends idle calls the background work keeps step with them too.
  RunBackgroundIdle();
  // Editor work in turn with the window's own thread.
  EditorScope scope(*this);
  ShowPendingControlValues();
  OnIdle();
}
