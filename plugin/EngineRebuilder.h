#pragma once
// Engines built off the audio thread.
//
// A re-initialising change that arrives on the audio thread only asks for a build and returns.
// A worker thread of the instance builds the engine and the weighting filters for the settings
// as they stand when it starts, and leaves the result in one ready slot; the audio thread takes
// it at the start of its next block. Until then the old engine keeps measuring with the old
// settings. Asks that come faster than builds coalesce: a build that finishes while newer asks
// wait is followed by another, and a ready build not yet taken is replaced, so the latest settings
// win and nothing queues up. Engines the audio thread replaces come back here and are freed on
// the worker, whether or not the host ever calls idle.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "engine/ChannelConfig.h"
#include "engine/LoudnessEngine.h"
#include "engine/WeightingFilter.h"

// The settings an engine and its weighting filters are built for.
struct EngineSetup
{
  double sampleRate = 0.0;
  double shortTermMs = 0.0;
  double momentaryMs = 0.0;
  int32_t gatingMode = 0;
  int32_t measurementMode = 0;
  int32_t wfilterMode = 0;
  double lcFreq = 0.0;
  int32_t lcSlope = 0;
  double hcFreq = 0.0;
  int32_t hcSlope = 0;
};

// An engine with the filters that feed it. Builds are ordered by generation: a build never
// replaces one of a later generation.
struct EngineBuild
{
  // Allocates and designs; never on the audio thread. Throws std::bad_alloc.
  static std::unique_ptr<EngineBuild> Make(const EngineSetup& setup);

  EngineSetup setup;
  std::unique_ptr<LoudnessEngine> engine;
  bool engineReady = false; // Init accepted the settings
  std::array<WeightingFilter, kMaxChannels> filters;
  bool filtersReady = false; // every filter accepted its design
  uint64_t generation = 0;
  EngineBuild* nextRetired = nullptr;
};

class EngineRebuilder
{
public:
  // source gives the current settings; the worker calls it at the start of each build.
  explicit EngineRebuilder(std::function<EngineSetup()> source);
  ~EngineRebuilder();
  EngineRebuilder(const EngineRebuilder&) = delete;
  EngineRebuilder& operator=(const EngineRebuilder&) = delete;

  // Ends the worker (a build under way is finished and dropped) and frees every build held.
  void Stop();

  // The following never allocate, lock or wait, so the audio thread may call them.
  // A generation later than every one handed out before.
  uint64_t NextGeneration();
  // A build with the settings as they are now, by the worker.
  void Ask();
  // The latest finished build not yet taken, or null.
  std::unique_ptr<EngineBuild> TakeReady();
  // A build no longer wanted, or one holding a replaced engine: the worker frees it.
  void Retire(std::unique_ptr<EngineBuild> build);

  // True once every ask so far has been built (the result may still wait to be taken).
  bool Built() const { return mBuilt.load() >= mAsked.load(); }
  // For tests and tools on other threads: waits up to timeout for Built().
  bool WaitBuilt(std::chrono::milliseconds timeout) const;

private:
  void Run();
  void Wake();
  void FreeRetired();

  std::function<EngineSetup()> mSource;
  std::atomic<uint64_t> mGeneration{0};
  std::atomic<uint64_t> mAsked{0};
  std::atomic<uint64_t> mBuilt{0};
  std::atomic<EngineBuild*> mReady{nullptr};
  std::atomic<EngineBuild*> mRetired{nullptr};
  std::atomic<int> mWake{0};
  std::atomic<bool> mStop{false};
  std::thread mThread;
};
