// DSP set-up, the measurement reset and the latency rule.
#include <ctime>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "plugin/Orvalen3.h"

void Orvalen3::InitDSP(bool keepLogs)
{
  std::lock_guard<WDL_Mutex> lock(mProcessLock);
  const double fs = mDSPSampleRate;
  mTransportRunning = false;
  mMeasuring = false;
  mReadoutTick.Init(static_cast<int>(fs * 0.05));
  mGraphTick.Init(static_cast<int>(fs * 0.05));
  mOutputTick.Init(static_cast<int>(fs * 0.05));
  mLogTick.Init(static_cast<int>(fs * 0.1));
  if (!keepLogs)
    ClearLogs();
  mLogRecords.PrepareStorage();
  mLimiter.Init(fs, 122, 1, 1);

  // The new engine exists before the old one goes, so a failed set-up leaves a working one.
  if (!mEngineBuildDeferred)
  {
    auto build = EngineBuild::Make(CurrentEngineSetup());
    build->generation = mRebuilder.NextGeneration();
    InstallBuild(std::move(build));
  }
  // Everything a batch of parameter changes waits for is built here. The batch is the main
  // thread's; a set-up on another thread leaves it to rebuild once more.
  if (std::this_thread::get_id() == mMainThread)
    mReinitPending = false;
  mClock.Set(fs);
  ConfigureLimiter(false);
  mDSPLatency = DSPLatencyRule();
}

EngineSetup Orvalen3::CurrentEngineSetup() const
{
  EngineSetup s;
  s.sampleRate = mDSPSampleRate;
  s.shortTermMs = mSLIntWindow;
  s.momentaryMs = mMLIntWindow;
  s.gatingMode = mGateMode;
  s.measurementMode = mMeasurementMode;
  s.wfilterMode = mWFilterMode;
  s.lcFreq = mWFilterLCFreq;
  s.lcSlope = mWFilterLCSlope;
  s.hcFreq = mWFilterHCFreq;
  s.hcSlope = mWFilterHCSlope;
  return s;
}

void Orvalen3::InstallBuild(std::unique_ptr<EngineBuild> build)
{
  if (build->generation > mEngineGeneration)
  {
    mEngineGeneration = build->generation;
    if (build->engineReady || !mEngine)
    {
      std::swap(mEngine, build->engine);
      mIntervalEmpty = false;
    }
    if (build->filtersReady)
    {
      std::swap(mWeightingFilters, build->filters);
      mFilterModeInUse = build->setup.wfilterMode;
    }
  }
  // Readers on other threads hold mProcessLock, so the replaced engine is free to go.
  mRebuilder.Retire(std::move(build));
}

void Orvalen3::TakeReadyBuild()
{
  if (std::unique_ptr<EngineBuild> build = mRebuilder.TakeReady())
    InstallBuild(std::move(build));
}

void Orvalen3::ResetMeasurement(bool keepLiveLog)
{
  std::lock_guard<WDL_Mutex> lock(mProcessLock);
  const bool keep = keepLiveLog || mKeepLiveLogOnReset;
  if (!keep)
    ClearLiveLog();
  if (mEngine)
    mEngine->Reset();
  mIntervalEmpty = false;
  if (keep)
    ContinueClockFromLiveLog();
  else
    mClock.Clear();
  mLimiter.ResetDetectors();
  ClearAlertStates(mAlerts);
  for (WeightingFilter& filter : mWeightingFilters)
    filter.Reset();
  mGraphResetDue = true;
  // The host and the controls hear of "Graph Scroll" from the idle tick: this may run on the
  // audio thread.
  mGraphScroll = 1;
  mGraphScrollDue = true;
}

int Orvalen3::DSPLatencyRule() const
{
  return mEnableLimiter != 0 ? mLimiter.Latency() : 0;
}

void Orvalen3::ReportLatency(int latency)
{
  if (GetHost() == kHostUninit)
    return;
  SetLatency(latency);
}

void Orvalen3::ContinueClockFromLiveLog()
{
  if (mLogRecords.Empty() || mNewestLiveTenths < 0)
  {
    mClock.Clear();
    return;
  }
  // The next record falls a full step after the newest one: the frames the log tick has
  // counted since that record are already part of the time.
  const auto newest = static_cast<long long>(std::llround(static_cast<double>(mNewestLiveTenths) * mClock.sampleRate / 10.0));
  mClock.SetElapsed(newest + mLogTick.count);
}

bool Orvalen3::LogIsEmpty() const { return mLogRecords.Empty(); }

long long Orvalen3::LiveLogSize() const { return mLogRecords.Count(); }

void Orvalen3::ClearLiveLog() { mLogRecords.Clear(); }

void Orvalen3::ClearLogs()
{
  mLogRecords.Clear();
  mStoredLogRecords.Clear();
}

void Orvalen3::ConfigureLimiter(bool reset)
{
  mLimiter.Configure(0.0, mPeakLimit, mPeakLimit, 0.0, 61, mTruePeakMode, 1);
  if (reset)
    mLimiter.Reset();
}

void Orvalen3::LimitFrame(double* frame, int nEnabled)
{
  TruePeakLimiter::Frame x;
  std::copy(frame, frame + kMaxChannels, x.begin());
  mLimiter.Process(x, nEnabled);
  const TruePeakLimiter::Frame& y = mLimiter.Output();
  std::copy(y.begin(), y.end(), frame);
}
