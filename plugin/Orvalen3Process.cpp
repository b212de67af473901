// The audio thread's entry: pre-gain, limiter, metering feed, pass-through, the 100 ms
// step and the refresh counters.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/MeasuredSample.h"
#include "plugin/Orvalen3.h"

namespace
{
const ChannelConfig& ConfigEntry(int idx)
{
  return kChannelConfigs[static_cast<size_t>(std::clamp(idx, 0, static_cast<int>(kChannelConfigs.size()) - 1))];
}

// The input scaled into both the slot's output and what the meter reads. The buffers never
// overlap, and four at a time the steps pair into vector instructions.
void ScaleInto(const sample* __restrict in, int len, double gain, double* __restrict o, double* __restrict v)
{
  int f = 0;
  for (; f + 4 <= len; f += 4)
    for (int k = 0; k < 4; ++k)
      o[f + k] = v[f + k] = in[f + k] * gain;
  for (; f < len; ++f)
    o[f] = v[f] = in[f] * gain;
}
} // namespace

void Orvalen3::ProcessBlock(sample** inputs, sample** outputs, int nFrames)
{
  std::lock_guard<WDL_Mutex> lock(mProcessLock);
  TakeReadyBuild();
  if (nFrames > 0)
    mRestoredLogsAwaitAudio = false;
  if (GetHost() == kHostProtools && mPDCLatency != GetLatency())
    SetLatency(mPDCLatency);
  const int nInputs = NChannelsConnected(kInput);
  const int nOutputs = NChannelsConnected(kOutput);
  ProcessMeasurement(inputs, outputs, std::max(nFrames, 0), nInputs, nOutputs);
  if (mReadoutTick.Advance(nFrames))
    mReadoutsDue = true;
  if (mGraphTick.Advance(nFrames))
    mGraphDue = true;
  if (mOutputTick.Advance(nFrames) && mWriteAutomationData == 1)
    mOutputParamsDue = true;
}

void Orvalen3::ProcessMeasurement(sample** inputs, sample** outputs, int nFrames, int nInputs, int nOutputs)
{
  const ITimeInfo& time = GetTimeInfo();
  bool running = true;
  bool started = false;
  if (time.mTempo != -1.0)
  {
    running = time.mTransportIsRunning;
    started = running && !mTransportRunning;
  }
  mTransportRunning = running;

  const bool sync = mSync != 0;
  if (sync && started)
  {
    // The take this start ends goes to the automatic export before the reset clears it.
    // (An empty take is not held, and the export then writes nothing.)
    if (mAutoExportLogCSV != 0)
    {
      mExportTake.Hold(mLogRecords, mAlerts);
      mAutoExportDue = true;
    }
    ResetMeasurement();
  }
  const bool play = mPlay != 0 && !mRateUnsupported;
  const bool measuring = (sync ? running : play) && !mRateUnsupported;
  mMeasuring = measuring;

  // An empty log takes its first record at once, before this block's audio, so records are
  // counted in 100 ms of audio from the start of measuring whatever the block size.
  if (measuring && LogIsEmpty())
  {
    mLogTick.count = 0;
    RunLogStep(0);
  }

  const ProcessSettings settings = CurrentProcessSettings();
  int done = 0;
  while (done < nFrames)
  {
    // A block longer than the rest of the current 100 ms is split there, so no log step
    // and no alert evaluation is lost and a long block measures like short ones.
    int n = nFrames - done;
    if (play && mLogTick.period > 0)
      n = std::min(n, mLogTick.period - mLogTick.count);
    ProcessSamples(inputs, outputs, done, n, nInputs, nOutputs, settings, measuring);
    if (measuring && n > 0)
    {
      mClock.Advance(n);
      mIntervalEmpty = false;
    }
    if (play && mLogTick.period > 0)
    {
      mLogTick.count += n;
      if (mLogTick.count >= mLogTick.period)
      {
        mLogTick.count %= mLogTick.period;
        if (measuring)
          RunLogStep(done + n);
      }
    }
    done += n;
  }
}

Orvalen3::ProcessSettings Orvalen3::CurrentProcessSettings() const
{
  ProcessSettings s;
  s.play = mPlay != 0 && !mRateUnsupported;
  s.limiter = mEnableLimiter != 0;
  s.gain = std::exp(mPreGain * 0.1151292546497);
  s.config = &ConfigEntry(mChannelConfig);
  s.peakMode = mTruePeakMode;
  s.dial = mGateMode == LoudnessEngine::kGatingDial;
  // The weighting the filters in place were built for, which may lag the setting by a block or two.
  const int wfilter = mFilterModeInUse;
  const int routing = std::clamp(static_cast<int>(mChannelRouting), 0, kChannelRoutingCount - 1);
  s.weights = nullptr;
  if (wfilter >= WeightingFilter::kLeqK && wfilter <= WeightingFilter::kLeqC)
    s.weights = kChannelWeights[static_cast<size_t>(routing)].data();
  else if (wfilter == WeightingFilter::kLeqM)
    s.weights = kChannelWeightsLeqM[static_cast<size_t>(routing)].data();
  s.leqM = wfilter == WeightingFilter::kLeqM;
  s.nEnabled = 0;
  for (int i = 0; i < kMaxChannels; ++i)
    s.nEnabled += s.config->enable[i] ? 1 : 0;
  return s;
}

void Orvalen3::ProcessSamples(sample** inputs, sample** outputs, int offset, int nFrames, int nInputs,
                              int nOutputs, const ProcessSettings& s, bool measuring)
{
  const uint8_t* enable = s.config->enable;
  const int nIn = std::min(nInputs, kMaxChannels);
  const int nOut = std::min(nOutputs, kMaxChannels);
  LoudnessEngine* engine = mEngine.get();
  const bool blockFeed = engine && engine->IsReady();
  for (int start = offset; start < offset + nFrames; start += kProcessChunk)
  {
    const int len = std::min(kProcessChunk, offset + nFrames - start);
    // o: what leaves each slot; v: the gained (and limited) signal the meter reads. Only the
    // slots the configuration meters or an output carries are written.
    for (int i = 0; i < kMaxChannels; ++i)
    {
      const bool metered = s.play && enable[i];
      if (!metered && !(i < nOut && outputs[i]))
        continue;
      double* o = mChunkOut[i];
      const sample* in = i < nIn ? inputs[i] : nullptr;
      if (!metered)
      {
        if (in)
          std::copy(in + start, in + start + len, o);
        else
          std::fill(o, o + len, 0.0);
        continue;
      }
      double* v = mChunkMeter[i];
      if (in)
        ScaleInto(in + start, len, s.gain, o, v);
      else
      {
        std::fill(o, o + len, 0.0);
        std::fill(v, v + len, 0.0);
      }
    }
    if (s.play)
    {
      if (s.limiter)
      {
        for (int f = 0; f < len; ++f)
        {
          double frame[kMaxChannels];
          for (int i = 0; i < kMaxChannels; ++i)
            frame[i] = enable[i] ? mChunkMeter[i][f] : 0.0;
          LimitFrame(frame, s.nEnabled);
          for (int i = 0; i < kMaxChannels; ++i)
            if (enable[i])
              mChunkOut[i][f] = mChunkMeter[i][f] = frame[i];
        }
      }
      if (blockFeed)
      {
        // The engine reads the configured slots only.
        const double* meter[kMaxChannels];
        for (int i = 0; i < kMaxChannels; ++i)
          meter[i] = enable[i] ? mChunkMeter[i] : nullptr;
        engine->ProcessBlock(meter, len, *s.config, s.peakMode, measuring, s.leqM, mWeightingFilters.data(),
                             s.weights);
      }
      else
      {
        // Nothing measures, but the filters keep their history as they would.
        for (int i = 0; i < kMaxChannels; ++i)
          if (enable[i])
            for (int f = 0; f < len; ++f)
              mWeightingFilters[static_cast<size_t>(i)].Process(MeasuredSample(mChunkMeter[i][f]));
      }
    }
    // Every connected output is written: processed channels carry the gained signal, every
    // other channel its own input, or silence when it has none.
    for (int i = 0; i < nOutputs; ++i)
    {
      sample* out = outputs[i];
      if (!out)
        continue;
      if (i < kMaxChannels)
        std::copy(mChunkOut[i], mChunkOut[i] + len, out + start);
      else if (i < nInputs && inputs[i])
        std::copy(inputs[i] + start, inputs[i] + start + len, out + start);
      else
        std::fill(out + start, out + start + len, 0.0);
    }
  }
}
