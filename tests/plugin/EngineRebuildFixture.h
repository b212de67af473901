#pragma once
// Instances driven as a host with a separate audio thread drives them: the instance is made on
// the test's (main) thread, host changes can be delivered on another thread.
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "kit/HeadlessHost.h"
#include "plugin/Orvalen3.h"

struct RebuildInstance
{
  explicit RebuildInstance(double rate = 48000.0, int block = 480)
    : plug(host.PlugAs<Orvalen3>())
    , block(block)
  {
    host.SetHost("Reaper");
    host.SetChannels(2, 2);
    host.Reset(rate, block);
    host.SetParam(kPlay, 1.0);
  }

  // A host change on a thread of its own, as a binding delivers it at the start of a block.
  void ChangeOnAudioThread(int idx, double value)
  {
    const double normalized = plug.GetParam(idx)->ToNormalized(value);
    std::thread([&] { plug.SetParameterFromHost(idx, normalized, 0); }).join();
  }

  // The worker's build is finished; the next block takes it over.
  bool WaitBuilt() { return plug.mRebuilder.WaitBuilt(std::chrono::seconds(20)); }

  // Stereo programme whose level and spectrum move, the same for every instance from its frame 0.
  void Play(int blocks)
  {
    std::vector<std::vector<double>> in(2, std::vector<double>(static_cast<size_t>(block))), out;
    for (int b = 0; b < blocks; ++b)
    {
      for (int f = 0; f < block; ++f, ++frame)
      {
        const double t = static_cast<double>(frame) / plug.mDSPSampleRate;
        const double level = 0.05 + 0.2 * (0.5 + 0.5 * std::sin(2.0 * M_PI * 0.3 * t));
        in[0][static_cast<size_t>(f)] = level * std::sin(2.0 * M_PI * 440.0 * t);
        in[1][static_cast<size_t>(f)] = level * std::sin(2.0 * M_PI * (3000.0 + 2000.0 * std::sin(t)) * t);
      }
      host.Process(in, out);
    }
  }

  HeadlessHost host;
  Orvalen3& plug;
  int block;
  long long frame = 0;
};
