#pragma once
// The VST3 binding: one object that is component, audio processor and edit controller of one
// plug-in instance. Buses are named after their channel ranges; the host's arrangement requests are
// matched against the plug-in's channel configurations by channel counts.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/IHostCallbacks.h"
#include "kit/IPlugConstants.h"
#include "kit/MakePlug.h"
#include "kit/vst3/VST3Interface.h"

// Component and controller both have setState and getState with one signature. The plug-in's state
// belongs to the component; the controller has none of its own, so a host that saves both does not
// store the (possibly large) state twice. These faces route the two apart.
class IPlugVST3ComponentFace : public vst3::IComponent
{
public:
  vst3::tresult setState(vst3::IBStream* state) final { return SetComponentState(state); }
  vst3::tresult getState(vst3::IBStream* state) final { return GetComponentState(state); }

protected:
  ~IPlugVST3ComponentFace() = default;
  virtual vst3::tresult SetComponentState(vst3::IBStream* state) = 0;
  virtual vst3::tresult GetComponentState(vst3::IBStream* state) = 0;
};

class IPlugVST3ControllerFace : public vst3::IEditController
{
public:
  vst3::tresult setState(vst3::IBStream*) final { return vst3::kResultOk; }
  vst3::tresult getState(vst3::IBStream*) final { return vst3::kResultOk; }

protected:
  ~IPlugVST3ControllerFace() = default;
};

class IPlugVST3 final : public IPlugVST3ComponentFace, public vst3::IAudioProcessor, public IPlugVST3ControllerFace,
                        public IHostCallbacks
{
public:
  // True for hosts whose accepted arrangement requests must leave the buses as they are.
  using KeepsBusLayoutFn = bool (*)(int host);
  // Creates one instance through the factory; the caller owns the one reference. Null on failure.
  static IPlugVST3* Create(PlugFactory factory, KeepsBusLayoutFn keepsBusLayout);
  // The speaker arrangement a bus of this many channels is announced with (0 when there is none).
  static vst3::SpeakerArrangement ArrangementForChannels(int nChans);

  // FUnknown
  vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
  vst3::uint32 addRef() override;
  vst3::uint32 release() override;

  // IPluginBase (shared by component and controller)
  vst3::tresult initialize(vst3::FUnknown* context) override;
  vst3::tresult terminate() override;

  // IComponent
  vst3::tresult getControllerClassId(vst3::TUID classId) override;
  vst3::tresult setIoMode(vst3::IoMode mode) override;
  vst3::int32 getBusCount(vst3::MediaType type, vst3::BusDirection dir) override;
  vst3::tresult getBusInfo(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index, vst3::BusInfo& bus) override;
  vst3::tresult getRoutingInfo(vst3::RoutingInfo& inInfo, vst3::RoutingInfo& outInfo) override;
  vst3::tresult activateBus(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index, vst3::TBool state) override;
  vst3::tresult setActive(vst3::TBool state) override;
  vst3::tresult SetComponentState(vst3::IBStream* state) override;
  vst3::tresult GetComponentState(vst3::IBStream* state) override;

  // IAudioProcessor
  vst3::tresult setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                   vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) override;
  vst3::tresult getBusArrangement(vst3::BusDirection dir, vst3::int32 index, vst3::SpeakerArrangement& arr) override;
  vst3::tresult canProcessSampleSize(vst3::int32 symbolicSampleSize) override;
  vst3::uint32 getLatencySamples() override;
  vst3::tresult setupProcessing(vst3::ProcessSetup& setup) override;
  vst3::tresult setProcessing(vst3::TBool state) override;
  vst3::tresult process(vst3::ProcessData& data) override;
  vst3::uint32 getTailSamples() override;

  // IEditController
  vst3::tresult setComponentState(vst3::IBStream* state) override;
  vst3::int32 getParameterCount() override;
  vst3::tresult getParameterInfo(vst3::int32 paramIndex, vst3::ParameterInfo& info) override;
  vst3::tresult getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized, vst3::String128 string) override;
  vst3::tresult getParamValueByString(vst3::ParamID id, vst3::TChar* string, vst3::ParamValue& valueNormalized) override;
  vst3::ParamValue normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
  vst3::ParamValue plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
  vst3::ParamValue getParamNormalized(vst3::ParamID id) override;
  vst3::tresult setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
  vst3::tresult setComponentHandler(vst3::IComponentHandler* handler) override;
  vst3::IPlugView* createView(vst3::FIDString name) override;

  // IHostCallbacks
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfPresetChange() override;
  void InformHostOfLatencyChange(int latency) override;
  // They go back to the host with the next processed block.
  bool TakesChangesFromBackgroundIdle() const override { return true; }

  IPlug& Plug() { return *mPlug; }

private:
  // The kit's idle tick, run by the host's run loop on its main thread. Lives and dies with the
  // binding, which unregisters it first, so its references are not counted.
  class IdleTimer final : public vst3::linux_runloop::ITimerHandler
  {
  public:
    explicit IdleTimer(IPlugVST3& owner) : mOwner(owner) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    void onTimer() override;

  private:
    IPlugVST3& mOwner;
  };

  struct Bus
  {
    std::u16string name;
    vst3::SpeakerArrangement arrangement;
    bool active;
  };

  explicit IPlugVST3(KeepsBusLayoutFn keepsBusLayout);
  ~IPlugVST3();
  bool MakeInstance(PlugFactory factory);

  // Buses of the configuration with the most buses per direction, named by channel range.
  void Initialize();
  bool SetBusArrangements(const vst3::SpeakerArrangement* inputs, int numIns, const vst3::SpeakerArrangement* outputs,
                          int numOuts);
  void AddBuses(ERoute dir, const std::vector<vst3::SpeakerArrangement>& arrangements, const std::vector<int>& chans);
  void IdentifyHost(vst3::FUnknown* context);
  // Without a run loop from the host there is no idle tick: output parameters and latency changes
  // then wait for one.
  void StartIdleTimer(vst3::FUnknown* source);
  void StopIdleTimer();
  void ApplyParameterChanges(vst3::IParameterChanges* changes);
  // The changes the plug-in made on the kit's thread, into the block's output changes.
  void SendQueuedChanges(vst3::IParameterChanges* changes);
  void UpdateTimeInfo(const vst3::ProcessContext* context);
  vst3::tresult ReadState(vst3::IBStream* stream);

  std::atomic<vst3::uint32> mRefCount{1};
  int mInitCount = 0;  // component and controller may each be initialised
  KeepsBusLayoutFn mKeepsBusLayout;
  std::unique_ptr<IPlug> mPlug;
  std::vector<Bus> mBuses[2];  // indexed by ERoute
  vst3::IComponentHandler* mComponentHandler = nullptr;
  vst3::int32 mSampleSize = vst3::kSample32;
  // Output parameter changes go to the host's list while a block is processed on the audio thread.
  std::atomic<std::thread::id> mProcessThread{};
  vst3::IParameterChanges* mOutputChanges = nullptr;
  // Changes made on the kit's thread wait here (latest value per parameter) for the next block.
  std::unique_ptr<std::atomic<double>[]> mQueuedValues;
  std::unique_ptr<std::atomic<bool>[]> mQueued;
  std::atomic<bool> mAnyQueued{false};
  std::vector<void*> mChannelPtrs[2];
  IdleTimer mIdleTimer{*this};
  vst3::linux_runloop::IRunLoop* mRunLoop = nullptr;
};
