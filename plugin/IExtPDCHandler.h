#pragma once
#include <atomic>

// The latency (samples) the plug-in wants the host to compensate. Written by parameter
// handling on any thread, read by the idle tick and the audio thread.
class IExtPDCHandler
{
public:
  virtual ~IExtPDCHandler() = default;

  std::atomic<int> mPDCLatency{0};
};
