#pragma once
// What a binding passes to MakePlug: which interface it presents, how the plug-in reaches
// the host, and the format's own host data (the VST2 host callback, for example).
#include "kit/IPlugConstants.h"

class IHostCallbacks;

struct InstanceInfo
{
  EAPI mAPI = kAPIVST3;
  IHostCallbacks* mHostCallbacks = nullptr; // null: nothing is reported
  void* mFormatHostData = nullptr;
  // The rate the host will run at, when it knows it at creation (0: the default), so the
  // plug-in need not set up for a rate it never runs at.
  double mSampleRate = 0.0;
  // The host applies its settings and then resets before any audio: the plug-in may leave the
  // set-up those settings shape until that reset, instead of doing it twice.
  bool mSetUpAtFirstReset = false;
};
