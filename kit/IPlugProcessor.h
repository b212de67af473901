#pragma once
// The audio face of a plug-in: sample rate, block size, latency, channel configurations
// and connections, transport, and the block hook.
#include <atomic>
#include <cmath>
#include <vector>

#include "kit/Config.h"
#include "kit/IOConfig.h"
#include "kit/IPlugConstants.h"
#include "kit/ITimeInfo.h"

class IPlugProcessor
{
public:
  IPlugProcessor(const Config& config, EAPI api);
  virtual ~IPlugProcessor();
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // inputs and outputs hold MaxNChannels pointers each; only the first
  // NChannelsConnected are valid. The default passes connected channels through.
  virtual void ProcessBlock(sample** inputs, sample** outputs, int nFrames);
  // After the binding set a new sample rate or block size, before processing.
  virtual void OnReset();
  virtual void OnActivate(bool active);
  // Whether the plug-in can work at this rate; bindings whose host can be told no ask first.
  virtual bool IsSampleRateSupported(double sampleRate) const { return std::isfinite(sampleRate) && sampleRate > 0.0; }

  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency.load(std::memory_order_relaxed); }
  // The plug-in's latency; the binding passes it on to the host.
  virtual void SetLatency(int latency);

  const ITimeInfo& GetTimeInfo() const { return mTimeInfo; }
  double GetTempo() const { return mTimeInfo.mTempo; }
  double GetSamplePos() const { return mTimeInfo.mSamplePos; }
  bool GetTransportIsRunning() const { return mTimeInfo.mTransportIsRunning; }

  // Parses "1-1 2-2" style texts: configurations separated by blanks, inputs and outputs by
  // "-", buses by ".". Returns the number of configurations, 0 (and none) when malformed.
  static int ParseChannelIOStr(const char* str, std::vector<IOConfig>& configs, int& totalNInChans,
                               int& totalNOutChans, int& totalNInBuses, int& totalNOutBuses);
  int NIOConfigs() const { return static_cast<int>(mIOConfigs.size()); }
  const IOConfig* GetIOConfig(int idx) const;
  // The most channels (summed over buses) of any configuration in that direction.
  int MaxNChannels(ERoute direction) const { return mMaxNChannels[direction]; }
  // The first configuration whose buses have exactly these channel counts, or -1.
  int GetIOConfigWithChanCounts(const std::vector<int>& inputBusChans, const std::vector<int>& outputBusChans) const;
  // Connected channels are counted from channel 0 up to the first gap.
  int NChannelsConnected(ERoute direction) const;
  bool IsChannelConnected(ERoute direction, int chIdx) const;

  // For bindings, while not processing.
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  void SetBlockSize(int blockSize);
  void SetChannelConnections(ERoute direction, int idx, int n, bool connected);
  // For bindings, on the audio thread before each block.
  void SetTimeInfo(const ITimeInfo& timeInfo) { mTimeInfo = timeInfo; }
  // Runs ProcessBlock on host buffers holding the connected channels. The float form
  // converts through buffers sized by SetBlockSize and splits longer blocks; neither allocates.
  void ProcessBuffers(sample** inputs, sample** outputs, int nFrames);
  void ProcessBuffers(float** inputs, float** outputs, int nFrames);

private:
  void AllocateScratch(int nFrames);

  double mSampleRate = kDefaultSampleRate;
  int mBlockSize = 0;
  std::atomic<int> mLatency;
  ITimeInfo mTimeInfo;
  std::vector<IOConfig> mIOConfigs;
  int mMaxNChannels[2] = {0, 0};
  std::vector<char> mConnected[2];
  int mScratchFrames = 0;
  std::vector<sample> mScratch[2];
  std::vector<sample*> mScratchPtrs[2];
  std::vector<sample*> mHostPtrs[2];
};
