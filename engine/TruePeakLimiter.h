#pragma once

#include "engine/LimiterChannel.h"
#include "engine/LookaheadDelay.h"
#include "engine/TruePeakDetector.h"

#include <array>
#include <atomic>
#include <cstdint>

// Look-ahead peak limiter for up to ten channels with one linked gain. The audio
// is delayed by Latency() samples (127 with the plug-in's set-up) in every mode.
//
// Threads: Init runs with no Process running (the plug-in holds its process
// lock). Configure, Reset, ResetDetectors and Restart may be called from any
// thread at any time: they only post a request that the audio thread takes up
// at the start of the next Process or ProcessDelayOnly, so they never race it
// and never block it.
class TruePeakLimiter
{
public:
  static constexpr int kChannels = 10;
  using Frame = std::array<double, kChannels>;

  TruePeakLimiter();

  void Init(double sampleRate, int maxLookahead, int minFactor, int factor);
  void Configure(double gainDb, double thresholdDb, double ceilingDb, double releaseMs, int lookaheadCount,
                 int peakMode, int factor);
  // Gain state back to unity and the detectors cleared; the delayed audio stays.
  void Reset();
  void ResetDetectors();
  // Also empties the delay lines, for a limiter that is switched on again: what
  // it held from an earlier run must not be played.
  void Restart();

  // One frame: channels 0 and 1 always, channel i >= 2 when i < channelCount.
  // Channels not processed pass undelayed.
  void Process(const Frame& x, int channelCount);
  // The same delay without any gain, for audio that passes unprocessed while
  // the limiter stays in the path.
  void ProcessDelayOnly(const Frame& x, int channelCount);

  const Frame& Output() const { return mOutput; }
  // Total delay of the processed channels; safe to read from any thread.
  int Latency() const { return mLatency.load(std::memory_order_relaxed); }
  // The linked gain applied to the frame at the gain stage.
  double CurrentGain() const { return mAppliedGain; }

private:
  enum Request : uint32_t
  {
    kRequestReset = 1u,
    kRequestResetDetectors = 2u,
    kRequestRestart = 4u,
  };
  // Settings as Configure was given them; the audio thread converts them.
  struct Settings
  {
    double gainDb = 0.0;
    double thresholdDb = 0.0;
    double ceilingDb = 0.0;
    double releaseMs = 0.0;
    int lookaheadCount = 0;
    int peakMode = 0;
    int factor = 1;
  };

  void TakeRequests();
  bool ReadPendingSettings(Settings& out, uint32_t& seq) const;
  void ApplySettings(const Settings& s);
  void ResetState();
  double DelayedGain(double g);
  double DelayedSamplePeak(double a);
  bool BeginFrame(const Frame& in, int channelCount, Frame& x, int& processed);
  void RunDelays(const Frame& in, const Frame& x, int processed, double gain);

  std::array<TruePeakDetector, kChannels> mDetectors{};
  std::array<LimiterChannel, kChannels> mChannels{};
  std::array<LookaheadDelay, kChannels> mAlign{};
  int mPeakMode = 0;
  int mMaxDelay = 0;
  int mAlignLength = 0;
  bool mInitialised = false;
  bool mSnapOnApply = false;
  Frame mOutput{};
  double mAppliedGain = 1.0;

  // In sample-peak mode the peak is seen without detector latency, so the gain
  // is held back by the alignment length instead of delaying the audio less.
  static constexpr int kGainRing = 8;
  std::array<double, kGainRing> mGainHistory{};
  int mGainPos = 0;
  // In true-peak mode the sample peak, held back by the alignment length, also
  // drives the gain: the detectors count a sample as it arrives, ahead of the
  // aligned audio, and no output sample may pass the ceiling.
  std::array<double, kGainRing> mSamplePeakHistory{};
  int mSamplePeakPos = 0;

  // Pending settings: a sequence lock; odd while a writer fills the fields.
  std::atomic<uint32_t> mSettingsSeq{0};
  std::atomic<double> mPendingGainDb{0.0};
  std::atomic<double> mPendingThresholdDb{0.0};
  std::atomic<double> mPendingCeilingDb{0.0};
  std::atomic<double> mPendingReleaseMs{0.0};
  std::atomic<int> mPendingLookahead{0};
  std::atomic<int> mPendingPeakMode{0};
  std::atomic<int> mPendingFactor{1};
  uint32_t mAppliedSeq = 0;

  std::atomic<uint32_t> mRequests{0};
  std::atomic<int> mLatency{0};
};
