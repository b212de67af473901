#pragma once
// What a plug-in tells its host. Each format binding implements this once and hands it to
// the plug-in in the InstanceInfo; the plug-in base forwards through it.
class IHostCallbacks
{
public:
  virtual ~IHostCallbacks() = default;
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) = 0;
  virtual void BeginInformHostOfParamChange(int paramIdx) = 0;
  virtual void EndInformHostOfParamChange(int paramIdx) = 0;
  virtual void InformHostOfPresetChange() = 0;
  virtual void InformHostOfLatencyChange(int latency) = 0;
  // True when parameter changes and gestures may come from the plug-in's background tick,
  // which runs on the kit's own timer thread (or at the host's idle calls); else the plug-in
  // makes them only in OnIdle, on the host's main thread.
  virtual bool TakesChangesFromBackgroundIdle() const { return false; }
};
