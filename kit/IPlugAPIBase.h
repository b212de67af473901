#pragma once
// The plug-in's side of the host conversation: parameter changes in both directions,
// gestures, preset and latency notices, and the idle tick.
#include <atomic>
#include <memory>

#include "kit/IPluginBase.h"
#include "kit/InstanceInfo.h"

class IHostCallbacks;

class IPlugAPIBase : public IPluginBase
{
public:
  IPlugAPIBase(const InstanceInfo& info, const Config& config);
  ~IPlugAPIBase() override;

  // Sets a parameter from inside the plug-in or its editor and tells the host; with
  // callOnParamChange, OnParamChange(idx, kUI) follows.
  void SetParameterValue(int paramIdx, double normalizedValue, bool callOnParamChange);
  // A control's change: the same as SetParameterValue.
  void SendParameterValueFromUI(int paramIdx, double normalizedValue, bool callOnParamChange) override;
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { BeginInformHostOfParamChange(paramIdx); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { EndInformHostOfParamChange(paramIdx); }

  void InformHostOfParamChange(int paramIdx, double normalizedValue);
  void BeginInformHostOfParamChange(int paramIdx);
  void EndInformHostOfParamChange(int paramIdx);
  void InformHostOfPresetChange();

  // Called on the main thread at every idle tick.
  virtual void OnIdle();

  // For bindings: a change the host made (automation, its generic editor). Sets the value,
  // queues it for the editor's controls, then OnParamChange(idx, kHost, sampleOffset).
  // Safe on the audio thread: nothing here allocates or blocks.
  void SetParameterFromHost(int paramIdx, double normalizedValue, int sampleOffset);
  // For bindings: the idle timer (kIdleTimerMs) on the main thread. Hands queued host
  // changes to the controls, then OnIdle.
  void OnIdleTick();

  void* GetFormatHostData() const { return mFormatHostData; }

protected:
  IHostCallbacks* GetHostCallbacks() const { return mHostCallbacks; }

private:
  IHostCallbacks* mHostCallbacks;
  void* mFormatHostData;
  std::unique_ptr<std::atomic<bool>[]> mParamChangedByHost;
};
