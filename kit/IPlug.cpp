/*
 * Joins the API face and the processor face into one plug-in object, applies the instance's sample
 * rate and passes latency changes on to the host.
 */
#include "kit/IPlug.h"

#include "kit/IHostCallbacks.h"

IPlug::IPlug(const InstanceInfo& info, const Config& config)
  : IPlugAPIBase(info, config)
  , IPlugProcessor(config, info.mAPI)
{
  // Only a positive rate from the instance info is applied here.
  if (info.mSampleRate > 0.0)
    SetSampleRate(info.mSampleRate);
}

IPlug::~IPlug() = default;

void IPlug::SetLatency(int latency)
{
  IPlugProcessor::SetLatency(latency);
  // Without host callbacks the latency is only stored.
  if (IHostCallbacks* host = GetHostCallbacks())
    host->InformHostOfLatencyChange(latency);
}
