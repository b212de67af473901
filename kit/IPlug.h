#pragma once
// The plug-in base every format binding drives: the API face and the processor face in one
// object. A plug-in derives from it and is created by MakePlug.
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
