// DSP set-up, the measurement reset and the latency rule.
#include <ctime>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "plugin/Orvalen3.h"

void Orvalen3::InitDSP()
{
  std::lock_guard<WDL_Mutex> lock(mProcessLock);
  const double fs = mDSPSampleRate;
  mTransportRunning = false;
  mMeasuring = false;
  mReadoutTick.Init(static_cast<int>(fs * 0.05));
  mGraphTick.Init(static_cast<int>(fs * 0.05));
  mOutputTick.Init(static_cast<int>(fs * 0.05));
  mLogTick.Init(static_cast<int>(fs * 0.1));
  ClearLogs();
  mLogRecords.PrepareStorage();
  mLimiter.Init(fs, 122, 1, 1);

  // The new engine exists before the old one goes, so a failed set-up leaves a working one.
  auto engine = std::make_unique<LoudnessEngine>();
  if (engine->Init(fs, mSLIntWindow, mMLIntWindow, mGateMode, mMeasurementMode) || !mEngine)
    InstallEngine(std::move(engine));
  // Everything a batch of parameter changes waits for is built here.
  mReinitPending = false;
  mClock.Set(fs);
  for (WeightingFilter& filter : mWeightingFilters)
    filter.Init(mWFilterMode, fs, mWFilterLCFreq, mWFilterLCSlope, mWFilterHCFreq, mWFilterHCSlope);
  ConfigureLimiter(false);
  mDSPLatency = DSPLatencyRule();
}

void Orvalen3::InstallEngine(std::unique_ptr<LoudnessEngine> engine)
{
  std::lock_guard<WDL_Mutex> lock(mProcessLock);
  // The main thread may still be reading the old engine; it is freed there, at the next idle tick.
  mRetiredEngine = std::move(mEngine);
  mEngine = std::move(engine);
  mIntervalEmpty = false;
}

void Orvalen3::FreeRetiredEngine()
{
  std::unique_ptr<LoudnessEngine> old;
  if (mProcessLock.TryEnter())
  {
    old = std::move(mRetiredEngine);
    mProcessLock.Leave();
  }
}

void Orvalen3::ResetMeasurement()
{
  std::lock_guard<WDL_Mutex> lock(mProcessLock);
  if (!mKeepLiveLogOnReset)
    ClearLiveLog();
  if (mEngine)
    mEngine->Reset();
  mIntervalEmpty = false;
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
