/*
 * Runs a multichannel look-ahead limiter with one linked gain. On each frame, BeginFrame zeroes
 * non-finite input. A peak is then formed: in true-peak mode it is the larger of the detectors'
 * output and a held-back sample peak, and in sample mode it is the plain sample peak. Channel 0's
 * gain computer turns that peak into the gain, and every processed channel passes through its
 * look-ahead line, an alignment line, the gain and a pad line. Settings and resets posted from
 * other threads reach the audio thread only through a sequence-locked set of atomics and a request
 * bitmask, which TakeRequests reads at the start of each frame.
 */
#include "engine/TruePeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
// Audio delay between the look-ahead line and the gain stage; it lines the
// audio up with the true-peak detectors' interpolation delay.
constexpr int kAlignment = 5;
// The alignment lines never hold more than this; ApplySettings clamps their target length to it.
constexpr int kAlignCapacity = 6;
// Any other mode value leaves the peak at 0 in Process.
constexpr int kPeakModeSample = 0;
constexpr int kPeakModeTrue = 1;

// At least two channels and at most kChannels are processed: a count of 1 gives 2, and 12 gives
// 10.
int ProcessedChannels(int channelCount)
{
  return std::clamp(channelCount, 2, TruePeakLimiter::kChannels);
}

double Finite(double x)
{
  // A NaN or infinity from the host would poison the peak window and the
  // detectors for their whole length; it cannot be limited anyway.
  return std::isfinite(x) ? x : 0.0;
}
} // namespace

TruePeakLimiter::TruePeakLimiter() = default;

void TruePeakLimiter::Init(double sampleRate, int maxLookahead, int minFactor, int factor)
{
  // For example, maxLookahead 64 with factor 2 gives 128, so the default look-ahead below is 64.
  mMaxDelay = maxLookahead * factor;
  for (auto& ch : mChannels)
    ch.Init(sampleRate, maxLookahead, minFactor, factor);
  for (auto& d : mDetectors)
    d.Init(sampleRate);
  mAlignLength = kAlignment;
  for (auto& a : mAlign)
  {
    a.Init(kAlignCapacity, static_cast<int>(0.2 * sampleRate));
    a.SetTargetLength(mAlignLength);
  }
  mInitialised = true;
  mOutput.fill(0.0);

  // Until the first Configure arrives the limiter runs with unity settings at
  // the full look-ahead; every line starts at its length instead of gliding up.
  mSnapOnApply = true;
  Settings defaults;
  defaults.lookaheadCount = std::max(1, mMaxDelay / 2);
  defaults.peakMode = kPeakModeTrue;
  defaults.factor = 1;
  ApplySettings(defaults);
  // Whatever Configure posted last is applied again at the new rate.
  mAppliedSeq = ~0u;
  ResetState();
}

void TruePeakLimiter::Configure(double gainDb, double thresholdDb, double ceilingDb, double releaseMs,
                                int lookaheadCount, int peakMode, int factor)
{
  // Sequence-lock writer: the CAS moves an even value to odd to claim the slot, and acquire keeps
  // the field stores after the claim.
  uint32_t seq = mSettingsSeq.load(std::memory_order_relaxed);
  for (;;)
  {
    if (seq & 1u)
    {
      // Another writer is filling the slot; writers only ever wait for writers.
      std::this_thread::yield();
      seq = mSettingsSeq.load(std::memory_order_relaxed);
      continue;
    }
    if (mSettingsSeq.compare_exchange_weak(seq, seq + 1, std::memory_order_acquire, std::memory_order_relaxed))
      break;
  }
  mPendingGainDb.store(gainDb, std::memory_order_release);
  mPendingThresholdDb.store(thresholdDb, std::memory_order_release);
  mPendingCeilingDb.store(ceilingDb, std::memory_order_release);
  mPendingReleaseMs.store(releaseMs, std::memory_order_release);
  mPendingLookahead.store(lookaheadCount, std::memory_order_release);
  mPendingPeakMode.store(peakMode, std::memory_order_release);
  mPendingFactor.store(factor, std::memory_order_release);
  // The even value publishes the complete set; readers that saw the odd value retry at a later
  // frame.
  mSettingsSeq.store(seq + 2, std::memory_order_release);
}

void TruePeakLimiter::Reset()
{
  // Requests are OR'd, so several posts before the next frame merge into one bitmask.
  mRequests.fetch_or(kRequestReset, std::memory_order_release);
}

void TruePeakLimiter::ResetDetectors()
{
  mRequests.fetch_or(kRequestResetDetectors, std::memory_order_release);
}

void TruePeakLimiter::Restart()
{
  mRequests.fetch_or(kRequestRestart, std::memory_order_release);
}

bool TruePeakLimiter::ReadPendingSettings(Settings& out, uint32_t& seq) const
{
  // An odd sequence means a writer is mid-way. If the sequence is unchanged after the loads, no
  // writer touched the fields in between.
  seq = mSettingsSeq.load(std::memory_order_acquire);
  if (seq & 1u)
    return false;
  out.gainDb = mPendingGainDb.load(std::memory_order_acquire);
  out.thresholdDb = mPendingThresholdDb.load(std::memory_order_acquire);
  out.ceilingDb = mPendingCeilingDb.load(std::memory_order_acquire);
  out.releaseMs = mPendingReleaseMs.load(std::memory_order_acquire);
  out.lookaheadCount = mPendingLookahead.load(std::memory_order_acquire);
  out.peakMode = mPendingPeakMode.load(std::memory_order_acquire);
  out.factor = mPendingFactor.load(std::memory_order_acquire);
  return mSettingsSeq.load(std::memory_order_acquire) == seq;
}

void TruePeakLimiter::TakeRequests()
{
  const uint32_t seq = mSettingsSeq.load(std::memory_order_acquire);
  uint32_t requests = 0;
  // The relaxed check avoids an atomic exchange on frames where nothing was posted.
  if (mRequests.load(std::memory_order_relaxed) != 0)
    requests = mRequests.exchange(0, std::memory_order_acquire);

  if (seq != mAppliedSeq)
  {
    Settings s;
    uint32_t readSeq = 0;
    // Zero means Configure never ran, so the unity settings from Init stay.
    if (seq == 0)
    {
      mAppliedSeq = 0; // never configured: keep the unity settings
    }
    else if (ReadPendingSettings(s, readSeq))
    {
      ApplySettings(s);
      mAppliedSeq = readSeq;
    }
    else
    {
      // A writer is mid-way; take the settings and the resets that follow
      // them together at a later frame.
      if (requests != 0)
        mRequests.fetch_or(requests, std::memory_order_relaxed);
      // The requests were put back, and mSnapOnApply stays set, so the first settings after Init
      // still snap when they do apply.
      return;
    }
  }

  // Only the strongest request acts: restart over reset over detector reset, and both restart and
  // reset clear the detectors through ResetState.
  if (requests & kRequestRestart)
  {
    for (auto& ch : mChannels)
    {
      ch.Lookahead().Clear();
      ch.Pad().Clear();
    }
    for (auto& a : mAlign)
      a.Clear();
    ResetState();
  }
  else if (requests & kRequestReset)
  {
    ResetState();
  }
  else if (requests & kRequestResetDetectors)
  {
    for (auto& d : mDetectors)
      d.Reset();
  }
  // From here on, new lengths are not snapped; the lines move to their targets on their own.
  mSnapOnApply = false;
}

void TruePeakLimiter::ApplySettings(const Settings& s)
{
  // Every channel gets the same settings, though Process asks only channel 0 for the gain.
  for (auto& ch : mChannels)
    ch.Configure(s.gainDb, s.thresholdDb, s.ceilingDb, s.releaseMs, s.lookaheadCount, s.factor);
  mPeakMode = s.peakMode;
  for (auto& a : mAlign)
    a.SetTargetLength(std::min(kAlignCapacity, mAlignLength));
  if (mSnapOnApply)
  {
    for (auto& ch : mChannels)
    {
      ch.Lookahead().SnapToTarget();
      ch.Pad().SnapToTarget();
    }
    for (auto& a : mAlign)
      a.SnapToTarget();
  }
  LimiterChannel& first = mChannels[0];
  // Latency is the sum of the target lengths, so during a glide it reports where the lines are
  // heading; channel 0 stands for all because they share settings.
  mLatency.store(first.Lookahead().TargetLength() + mAlign[0].TargetLength() + first.Pad().TargetLength(),
                 std::memory_order_relaxed);
}

void TruePeakLimiter::ResetState()
{
  for (auto& ch : mChannels)
    ch.ResetGain();
  for (auto& d : mDetectors)
    d.Reset();
  // Gains held back during the first frames read as unity and held sample peaks read as 0.
  mGainHistory.fill(1.0);
  mGainPos = 0;
  mSamplePeakHistory.fill(0.0);
  mSamplePeakPos = 0;
  mAppliedGain = 1.0;
}

double TruePeakLimiter::DelayedGain(double g)
{
  mGainHistory[static_cast<size_t>(mGainPos)] = g;
  // In sample mode the read goes back mAlignLength frames: with mGainPos 2, read = (2 - 5 + 8) % 8
  // = 5. In true mode it reads the value just written.
  const int back = mPeakMode == kPeakModeSample ? mAlignLength : 0;
  const int read = (mGainPos - back + kGainRing) % kGainRing;
  mGainPos = (mGainPos + 1) % kGainRing;
  return mGainHistory[static_cast<size_t>(read)];
}

double TruePeakLimiter::DelayedSamplePeak(double a)
{
  mSamplePeakHistory[static_cast<size_t>(mSamplePeakPos)] = a;
  // The same ring arithmetic, always held back by mAlignLength.
  const int read = (mSamplePeakPos - mAlignLength + kGainRing) % kGainRing;
  mSamplePeakPos = (mSamplePeakPos + 1) % kGainRing;
  return mSamplePeakHistory[static_cast<size_t>(read)];
}

bool TruePeakLimiter::BeginFrame(const Frame& in, int channelCount, Frame& x, int& processed)
{
  // Before Init the input passes straight to the output.
  if (!mInitialised)
  {
    mOutput = in;
    return false;
  }
  TakeRequests();
  processed = ProcessedChannels(channelCount);
  x = in;
  // Only the processed channels are cleaned; the others keep what the host gave.
  for (int i = 0; i < processed; ++i)
    x[static_cast<size_t>(i)] = Finite(x[static_cast<size_t>(i)]);
  return true;
}

void TruePeakLimiter::Process(const Frame& in, int channelCount)
{
  Frame x;
  int processed = 0;
  if (!BeginFrame(in, channelCount, x, processed))
    return;

  double truePeak = 0.0;
  double samplePeak = 0.0;
  for (int i = 0; i < processed; ++i)
  {
    const size_t c = static_cast<size_t>(i);
    samplePeak = std::max(samplePeak, std::fabs(x[c]));
    if (mPeakMode == kPeakModeTrue)
      truePeak = std::max(truePeak, mDetectors[c].Process(x[c]));
  }
  // The held peak is pushed on every frame, whatever the mode.
  const double heldSamplePeak = DelayedSamplePeak(samplePeak);
  double p = 0.0;
  // For example, a detector value of 0.9 and a held sample peak of 1.02 give p = 1.02.
  if (mPeakMode == kPeakModeTrue)
    p = std::max(truePeak, heldSamplePeak);
  else if (mPeakMode == kPeakModeSample)
    p = samplePeak;

  // One gain from channel 0's computer is applied to every channel.
  mAppliedGain = DelayedGain(mChannels[0].ComputeGain(p));
  RunDelays(in, x, processed, mAppliedGain);
}

// The detectors, gain computer and gain rings are not advanced here, only the delay lines.
void TruePeakLimiter::ProcessDelayOnly(const Frame& in, int channelCount)
{
  Frame x;
  int processed = 0;
  if (BeginFrame(in, channelCount, x, processed))
    RunDelays(in, x, processed, 1.0); // a gain of exactly 1 leaves every sample as it is
}

void TruePeakLimiter::RunDelays(const Frame& in, const Frame& x, int processed, double gain)
{
  for (int i = 0; i < kChannels; ++i)
  {
    const size_t c = static_cast<size_t>(i);
    // Channels beyond the processed count take the raw input, not the cleaned copy, and are not
    // delayed.
    if (i >= processed)
    {
      mOutput[c] = in[c];
      continue;
    }
    LimiterChannel& ch = mChannels[c];
    // The order is look-ahead, alignment, gain, then pad.
    const double s = mAlign[c].Process(ch.Lookahead().Process(x[c]));
    mOutput[c] = ch.Pad().Process(s * gain);
  }
}
