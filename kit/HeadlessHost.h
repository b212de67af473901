#pragma once
// A host without a window or a plug-in format: the offline host and the tests drive an
// instance through it as a DAW would, and read back what the instance told the host.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/IByteChunk.h"
#include "kit/IHostCallbacks.h"
#include "kit/IPlug.h"
#include "kit/ITimeInfo.h"
#include "kit/InstanceInfo.h"
#include "kit/MakePlug.h"

// One notice from the plug-in, in the order it arrived.
struct HostEvent
{
  enum EKind
  {
    kParamChange,
    kBeginGesture,
    kEndGesture,
    kPresetChange,
    kLatency
  };
  EKind kind;
  int paramIdx = -1;  // param changes and gestures
  double value = 0.0; // normalised value of a param change; samples of a latency notice

  bool operator==(const HostEvent&) const = default;
};

class HeadlessHost : public IHostCallbacks
{
public:
  using Factory = std::function<std::unique_ptr<IPlug>(const InstanceInfo&)>;

  // Creates the instance through MakePlug, presenting itself as a host of api. Inline, so
  // MakePlug is resolved where the plug-in is linked, not inside the kit.
  explicit HeadlessHost(EAPI api = kAPIVST3, double sampleRate = 0.0, bool setUpAtFirstReset = false)
    : HeadlessHost(Factory(&MakePlug), api, sampleRate, setUpAtFirstReset)
  {
  }
  // Creates the instance through factory instead (kit tests use their own plug-ins). A
  // sampleRate above 0 is the rate the instance is created for. With setUpAtFirstReset the
  // caller promises Reset before the first Process (InstanceInfo::mSetUpAtFirstReset).
  explicit HeadlessHost(const Factory& factory, EAPI api = kAPIVST3, double sampleRate = 0.0,
                        bool setUpAtFirstReset = false);
  ~HeadlessHost() override;
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  IPlug& Plug() { return *mPlug; }
  template <class T>
  T& PlugAs()
  {
    return dynamic_cast<T&>(*mPlug);
  }

  // Names the host as a binding does once it knows it.
  void SetHost(const char* name, int version = 0);
  // Connects the first nIn inputs and nOut outputs (up to the plug-in's maximum).
  void SetChannels(int nIn, int nOut);
  // Sample rate and block size, then OnReset.
  void Reset(double sampleRate, int blockSize);
  void Activate(bool active);

  // The transport handed to the next block. While running with a position, the position
  // advances by each processed block.
  ITimeInfo& Transport() { return mTimeInfo; }
  void Process(sample** inputs, sample** outputs, int nFrames);
  void Process(float** inputs, float** outputs, int nFrames);
  // Convenience for tests: one vector per connected channel; outputs are resized.
  void Process(const std::vector<std::vector<double>>& inputs, std::vector<std::vector<double>>& outputs);

  // Parameters as the host sees them.
  int NParams() const { return mPlug->NParams(); }
  // Index of the first parameter with exactly this name, or -1.
  int FindParam(const char* name) const;
  // A host change in real units or normalised; runs OnParamChange with source kHost.
  void SetParam(int paramIdx, double value);
  void SetParamNormalized(int paramIdx, double normalizedValue);
  double GetParam(int paramIdx) const;
  double GetParamNormalized(int paramIdx) const;
  std::string GetParamName(int paramIdx) const;
  std::string GetParamDisplay(int paramIdx) const;
  std::string GetParamLabel(int paramIdx) const;

  // The host's project state.
  bool SaveState(IByteChunk& chunk);
  // True when the plug-in reports success.
  bool RestoreState(const IByteChunk& chunk);

  // The host's idle calls, ticks times, each followed by the open editor's GUI tick.
  void Idle(int ticks = 1);

  // What the plug-in told the host since creation or the last ClearEvents.
  std::vector<HostEvent> Events() const;
  // Whether notices are kept for Events (the default). A long run that never reads them turns
  // this off, or the list grows with every output-parameter publication.
  void KeepEvents(bool keep);
  void ClearEvents();
  // The last latency the plug-in reported, -1 before any report.
  int ReportedLatency() const;

  // IHostCallbacks
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfPresetChange() override;
  void InformHostOfLatencyChange(int latency) override;
  // Notices are recorded under a lock, from any thread.
  bool TakesChangesFromBackgroundIdle() const override { return true; }

private:
  void Record(const HostEvent& event);
  void AdvanceTransport(int nFrames);

  std::unique_ptr<IPlug> mPlug;
  ITimeInfo mTimeInfo;
  mutable std::mutex mEventsMutex;
  std::vector<HostEvent> mEvents;
  // Written under the mutex; read without it where nothing would be kept.
  std::atomic<bool> mKeepEvents{true};
  int mReportedLatency = -1;
};
