#pragma once
// Enumerations shared by the plug-in base and the format bindings.

// The sample type of ProcessBlock.
using sample = double;

// Why a parameter changed, passed to OnParamChange.
enum EParamSource
{
  kReset = 0,
  kHost = 1,
  kPresetRecall = 2,
  kUI = 3,
  kDelegate = 4,
  kRecompile = 5,
  kUnknown = 6
};

// The plug-in interface a binding presents to its host. Per-build settings of a plug-in
// (channel limits, folder names, format names) are derived from this at run time.
enum EAPI
{
  kAPIVST2 = 0,
  kAPIVST3 = 1,
  kAPIAAX = 2
};

enum ERoute
{
  kInput = 0,
  kOutput = 1
};

constexpr double kDefaultSampleRate = 44100.0;
// The idle tick a binding runs on the main thread.
constexpr int kIdleTimerMs = 20;
