#include "plugin/EngineRebuilder.h"

#include <new>

std::unique_ptr<EngineBuild> EngineBuild::Make(const EngineSetup& s)
{
  auto build = std::make_unique<EngineBuild>();
  build->setup = s;
  build->engine = std::make_unique<LoudnessEngine>();
  build->engineReady = build->engine->Init(s.sampleRate, s.shortTermMs, s.momentaryMs, s.gatingMode, s.measurementMode);
  build->filtersReady = true;
  for (WeightingFilter& filter : build->filters)
    build->filtersReady =
        filter.Init(s.wfilterMode, s.sampleRate, s.lcFreq, s.lcSlope, s.hcFreq, s.hcSlope) && build->filtersReady;
  return build;
}

EngineRebuilder::EngineRebuilder(std::function<EngineSetup()> source)
  : mSource(std::move(source))
  , mThread([this] { Run(); })
{
}

EngineRebuilder::~EngineRebuilder() { Stop(); }

void EngineRebuilder::Stop()
{
  if (mThread.joinable())
  {
    mStop = true;
    Wake();
    mThread.join();
  }
  std::unique_ptr<EngineBuild> ready(mReady.exchange(nullptr));
  FreeRetired();
}

uint64_t EngineRebuilder::NextGeneration() { return mGeneration.fetch_add(1) + 1; }

void EngineRebuilder::Ask()
{
  // Settings are stored before the ask, so the build that answers it reads them.
  const uint64_t g = NextGeneration();
  uint64_t asked = mAsked.load();
  while (asked < g && !mAsked.compare_exchange_weak(asked, g))
  {
  }
  Wake();
}

std::unique_ptr<EngineBuild> EngineRebuilder::TakeReady()
{
  if (!mReady.load(std::memory_order_relaxed))
    return nullptr;
  return std::unique_ptr<EngineBuild>(mReady.exchange(nullptr));
}

void EngineRebuilder::Retire(std::unique_ptr<EngineBuild> build)
{
  if (!build)
    return;
  EngineBuild* node = build.release();
  node->nextRetired = mRetired.load();
  while (!mRetired.compare_exchange_weak(node->nextRetired, node))
  {
  }
  Wake();
}

bool EngineRebuilder::WaitBuilt(std::chrono::milliseconds timeout) const
{
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!Built())
  {
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void EngineRebuilder::Wake()
{
  // One futex wake per sleep of the worker at most; nothing here waits.
  if (mWake.exchange(1) == 0)
    mWake.notify_one();
}

void EngineRebuilder::FreeRetired()
{
  // The list is taken whole, so pushes on other threads never meet a node being freed.
  EngineBuild* node = mRetired.exchange(nullptr);
  while (node)
  {
    std::unique_ptr<EngineBuild> build(node);
    node = node->nextRetired;
  }
}

void EngineRebuilder::Run()
{
  for (;;)
  {
    mWake.wait(0);
    mWake.store(0);
    FreeRetired();
    if (mStop)
      return;
    const uint64_t g = mAsked.load();
    if (g <= mBuilt.load())
      continue;
    try
    {
      std::unique_ptr<EngineBuild> build = EngineBuild::Make(mSource());
      build->generation = g;
      // A ready build nobody took yet is older: this one replaces it.
      std::unique_ptr<EngineBuild> stale(mReady.exchange(build.release()));
    }
    catch (const std::bad_alloc&)
    {
      // Out of memory: the old engine stays; a later ask tries again.
    }
    mBuilt.store(g);
  }
}
