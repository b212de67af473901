#pragma once
// The VST 2.4 binding: one effect record per plug-in instance. The host drives the instance through
// the record's dispatcher and processing functions; the instance reports back through the host
// callback. The record owns the binding until the host sends effClose.

#include <atomic>
#include <memory>
#include <mutex>

#include "kit/EditorWindow.h"
#include "kit/IByteChunk.h"
#include "kit/IHostCallbacks.h"
#include "kit/MakePlug.h"
#include "kit/vst2/VST2Interface.h"

class IPlugVST2 final : public IHostCallbacks
{
public:
  // Creates one instance through the factory and returns its effect record, or null.
  static vst2::AEffect* Create(vst2::HostCallback host, PlugFactory factory);
  ~IPlugVST2() override;
  IPlugVST2(const IPlugVST2&) = delete;
  IPlugVST2& operator=(const IPlugVST2&) = delete;

  // IHostCallbacks
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfPresetChange() override;
  void InformHostOfLatencyChange(int latency) override;
  // Automation notices are the calls a plug-in's own editor makes, which hosts take outside
  // their process callback; from the kit's thread they neither wait for idle calls the host
  // may never send nor put the host's automation bookkeeping (locks, allocation) on the
  // audio thread.
  // Only while resumed: a host tears its side down after suspending, and a notice from the
  // kit's thread must not reach it then.
  bool TakesChangesFromBackgroundIdle() const override { return mResumed.load(); }

private:
  explicit IPlugVST2(vst2::HostCallback host);
  bool MakeInstance(PlugFactory factory);
  void FillRecord();
  // The record claims an editor unless the settings turn it off.
  bool EditorAvailable() const;

  intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  void Open();
  intptr_t GetChunk(void** data);
  intptr_t SetChunk(const void* data, intptr_t size);
  bool SetSpeakerArrangement(const void* inputs, const void* outputs);
  intptr_t CanDo(const char* what) const;
  void UpdateTimeInfo();
  void IdleTick();
  intptr_t EditGetRect(void* ptr);
  intptr_t EditOpen(void* parent);
  intptr_t CallHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.f);

  static IPlugVST2* Of(vst2::AEffect* effect) { return static_cast<IPlugVST2*>(effect->object); }
  static intptr_t VSTDispatcher(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  static void VSTProcessReplacing(vst2::AEffect* effect, float** inputs, float** outputs, int32_t nFrames);
  static void VSTProcessDoubleReplacing(vst2::AEffect* effect, double** inputs, double** outputs, int32_t nFrames);
  static void VSTSetParameter(vst2::AEffect* effect, int32_t index, float value);
  static float VSTGetParameter(vst2::AEffect* effect, int32_t index);

  vst2::AEffect mAEffect{};
  vst2::HostCallback mHost;
  // Before mPlug: a background tick may still take the lock while the instance goes.
  std::atomic<bool> mResumed{false};
  std::mutex mBackgroundCallLock;  // held by notices from the background tick, and while suspending
  std::unique_ptr<IPlug> mPlug;
  IByteChunk mChunk;  // stays alive until the next effGetChunk, as the host reads it afterwards
  vst2::ERect mEditRect{};  // read by the host after effEditGetRect returns
  std::unique_ptr<EditorWindow> mEditor;  // after mPlug: closed before the instance goes
};
