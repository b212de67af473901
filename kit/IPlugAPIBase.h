#pragma once
// The plug-in's side of the host conversation: parameter changes in both directions,
// gestures, preset and latency notices, and the idle tick.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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

  // Called on the main thread at every idle tick the host drives (its GUI timer or idle calls).
  virtual void OnIdle();
  // Called every kIdleTimerMs on the kit's own thread, whatever the host does: work that must
  // not wait for host idle calls and touches no editor. Never on the audio thread; never twice
  // at once.
  virtual void OnBackgroundIdle() {}

  // For bindings: a change the host made (automation, its generic editor). Sets the value,
  // queues it for the editor's controls, then OnParamChange(idx, kHost, sampleOffset).
  // Safe on the audio thread: nothing here allocates or blocks.
  void SetParameterFromHost(int paramIdx, double normalizedValue, int sampleOffset);
  // For bindings: the host's idle calls or GUI timer (about kIdleTimerMs) on its main thread.
  // A background tick in turn with the kit's timer, then every parameter changed since the last
  // tick to the controls, then OnIdle. With an open editor the window's frames call it when the host
  // gives no time.
  void OnIdleTick();

  // The kit's timer: its thread exists from construction but calls OnBackgroundIdle only
  // between StartBackgroundIdle and StopBackgroundIdle. Start once the most derived object is
  // complete; stop before any of it is destroyed (PlugInstance does both).
  void StartBackgroundIdle();
  // Idempotent; when it returns no tick runs or will run.
  void StopBackgroundIdle();
  // One background tick now, in turn with the timer's.
  void RunBackgroundIdle();
  // True inside OnBackgroundIdle, on whichever thread runs it.
  bool InBackgroundIdle() const { return mTickThread.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
  // Whether the host hears parameter changes made in OnBackgroundIdle.
  bool HostTakesChangesFromBackgroundIdle() const;

  void* GetFormatHostData() const { return mFormatHostData; }

protected:
  IHostCallbacks* GetHostCallbacks() const { return mHostCallbacks; }

private:
  void TimerLoop();

  IHostCallbacks* mHostCallbacks;
  void* mFormatHostData;
  std::mutex mTimerMutex; // guards the two states below
  std::condition_variable mTimerWake;
  bool mTimerRunning = false;
  bool mTimerStopped = false;
  std::mutex mTickMutex; // one background tick at a time
  std::atomic<std::thread::id> mTickThread{};
  std::thread mTimerThread; // last: started once everything it reads exists
};
