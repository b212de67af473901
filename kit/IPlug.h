#pragma once
// The plug-in base every format binding drives: the API face and the processor face in one
// object. A plug-in derives from it and is created by MakePlug.
//
// A binding (headless, VST2, VST3, AAX) drives an instance like this:
//   InstanceInfo info{kAPIVST3, &myCallbacks, formatData};   // the format decides per-build settings
//   std::unique_ptr<IPlug> plug = MakePlug(info);
//   plug->SetHost(name, version);                              // once the host is known
//   plug->SetChannelConnections(kInput, 0, nIn, true);        // and kOutput
//   plug->SetSampleRate(sr); plug->SetBlockSize(n); plug->OnReset();
//   per block (audio thread): plug->SetTimeInfo(t); plug->ProcessBuffers(in, out, nFrames);
//   host automation: plug->SetParameterFromHost(idx, normalized, sampleOffset);
//   state: plug->SerializeState(chunk) / plug->UnserializeState(chunk, 0);
//   every kIdleTimerMs on the main thread: plug->OnIdleTick();
// What the plug-in tells the host arrives through the IHostCallbacks in the InstanceInfo.
#include "kit/IPlugAPIBase.h"
#include "kit/IPlugProcessor.h"

class IPlug : public IPlugAPIBase, public IPlugProcessor
{
public:
  IPlug(const InstanceInfo& info, const Config& config);
  ~IPlug() override;

  // Stores the latency and tells the host through the binding.
  void SetLatency(int latency) override;
};
