#pragma once
#include "engine/ChannelConfig.h"
#include "engine/DialogGate.h"
#include "engine/GatedIntegrator.h"
#include "engine/LoudnessRangeHistogram.h"
#include "engine/MeanSquareWindow.h"
#include "engine/PeakBallistics.h"
#include "engine/PeakFollower.h"
#include "engine/TruePeakDetector.h"
#include "engine/WeightingFilter.h"
#include "engine/WindowPeakTracker.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

// The measurement of one instance: momentary and short-term windows, gated integrated loudness,
// loudness range, PLR, PSR, sample and true peak, per-channel meters and the dialogue gating.
// Fed per sample on the audio thread; everything else reads it through the getters.
class LoudnessEngine
{
public:
  using Frame = std::span<const double, kMaxChannels>;

  enum EGatingMode : int32_t { kGatingOff = 0, kGatingG8 = 1, kGatingG10 = 2, kGatingDial = 3 };
  enum EMeasurementMode : int32_t { kMeasureSum = 0, kMeasureAES17 = 1, kMeasureAvg = 2 };

  static constexpr double kMinWindowMs = 10.0;
  static constexpr double kMaxWindowMs = 60000.0;
  // Integrated loudness and both loudness ranges keep the blocks of this many hops (one hour);
  // then each new block replaces the oldest, so they cover the newest hour of stored blocks.
  static constexpr int32_t kStoredHops = GatedIntegrator::kBlocksPerHour;
  // The rate whose per-sample coefficient the PSR peak follower takes for each of its steps.
  static constexpr double kPsrFollowerRate = 48000.0;

  LoudnessEngine();

  // Builds every part for the rate and ends with Reset. Returns false, leaving the engine
  // inert (processing does nothing, getters read no data), when the sample rate is not
  // supported, a window length is not a number, or memory cannot be had.
  bool Init(double sampleRate, double shortTermMs, double momentaryMs, int32_t gatingMode,
            int32_t measurementMode);
  void Reset();
  bool IsReady() const { return mReady; }

  // Every feed measures a NaN or infinite sample as silence and bounds huge ones
  // (engine/MeasuredSample.h).
  // Per sample, the pre-weighting values of the ten channel slots.
  void ProcessPeaks(Frame v, const ChannelConfig& config, int32_t peakMode);
  // Per sample, the weighted and channel-weighted values of the ten channel slots.
  void ProcessLoudness(Frame v, const ChannelConfig& config, int32_t peakMode, bool measuring,
                       double dialogueSample, bool leqM);

  // A whole block of the measurement path at once, with the same results as running, per
  // sample, ProcessPeaks on the input, the slot's weighting filter and channel weight, and
  // ProcessLoudness. `input` holds ten slot pointers (null reads as silence); `channelWeights`
  // is the routing row, or null when no channel weight applies. In Dial gating the dialogue
  // input is the mean of the enabled slots before weighting.
  void ProcessBlock(const double* const* input, int32_t frames, const ChannelConfig& config,
                    int32_t peakMode, bool measuring, bool leqM, WeightingFilter* filters,
                    const double* channelWeights);

  // The 100 ms log step: the interval peaks start again.
  void ClearIntervalPeaks();

  // Audio stopped between hops: PLR and PSR (and PSR Min) follow the figures as they read now,
  // with the last samples in the peaks and the windows' means, by the rules of a hop, but
  // nothing a hop carries on is stepped: integrated loudness and PSR's peak stay the last hop's.
  // Returns whether either figure changed.
  bool UpdateRatiosBetweenHops(int32_t peakMode);

  double GetIntegratedLoudness(bool round = true) const;
  double GetMomentary() const;
  double GetMomentaryMax() const;
  double GetShortTerm() const;
  double GetShortTermMax() const;
  double GetLoudnessRange() const;
  double GetRangeLow() const;
  double GetRangeHigh() const;
  double GetDialogRatio() const;
  bool HasIntegratedData() const;
  bool HasRangeData() const;
  // Programme figures whatever the gating mode (the Dial mode's companions).
  double GetProgramIntegratedLoudness() const;
  double GetProgramLoudnessRange() const;

  double GetSamplePeakMax(bool round) const;
  double GetTruePeak(bool round) const;
  double GetTruePeakMax(bool round) const;
  double MaxChannelTruePeak() const;
  double GetChannelMeterDb(int channel) const;
  void ResetChannelMax(int channel);

  int32_t GatingMode() const { return mGatingMode; }
  int32_t MeasurementMode() const { return mMeasurementMode; }
  double SampleRate() const { return mSampleRate; }

  // Read directly by the plug-in (readouts, meters, log records).
  int32_t mMeasurementMode = kMeasureSum;
  int32_t mGatingMode = kGatingOff;
  double mMomentaryLengthMs = 400.0;
  double mShortTermLengthMs = 3000.0;
  double mAbsGate = -144.0;
  double mRelGate = -144.0;

  double mCurrentSample = 0.0;
  double mSamplePeakMax = 0.0;
  double mSamplePeak = 0.0;
  std::array<TruePeakDetector, kMaxChannels> mTruePeak;

  MeanSquareWindow mShortTerm;
  MeanSquareWindow mMomentary;

  // Dialogue input: the 100 ms block handed to the dialogue gate.
  std::vector<float> mDialogInput;
  int32_t mDialogBlockLength = 0;
  int32_t mDialogInputPosition = 0;
  bool mDialogBlockComplete = false;

  GatedIntegrator mIntegrator;
  DialogGate mDialogGate;
  LoudnessRangeHistogram mRange;
  LoudnessRangeHistogram mDialogRange;
  int32_t mDialogPresence = 0;
  double mPLR = -144.0;
  WindowPeakTracker mPeakTracker;
  PeakFollower mPeakFollower;
  double mPSR = 0.0;
  double mPSRMin = 0.0;
  // The smoothed window peak (dB) the last hop's PSR was taken from; none before the first.
  double mPSRPeak = -144.0;
  bool mPSRStepped = false;
  std::array<PeakBallistics, kMaxChannels> mBallistics;
  PeakFollower mLeqMFollower;

private:
  void InitParts(double sampleRate);
  // Keeps the list of enabled slots in step with the configuration passed per sample.
  void SelectChannels(const ChannelConfig& config)
  {
    if (std::memcmp(mSelected, config.enable, kMaxChannels) != 0) RebuildChannelList(config);
  }
  void RebuildChannelList(const ChannelConfig& config);
  void FeedPower(double p, int32_t peakMode, double dialogueSample, bool leqM);
  // What a 100 ms hop of the windows sets off outside Dial gating; the means must be settled.
  void OnHop(int32_t peakMode, bool leqM);
  // The block path's peak state through samples [from, to) of the chunk just computed.
  void AcceptChunkPeaks(int32_t from, int32_t to, bool endsChunk, int32_t peakMode);
  // What a chunk's slots read and feed, slot k for the k-th enabled slot.
  struct ChunkSlots
  {
    const double* src[kMaxChannels];
    WeightingFilter* filters[kMaxChannels];
    double weights[kMaxChannels];
    PeakBallistics* meters[kMaxChannels];
    const double* meterInput[kMaxChannels];
  };
  // One or two slots in Leq(K): filters, meters and, when measuring, the power into both
  // windows for samples [from, to) of the chunk, in one loop. Only the last sample may end a hop.
  void RunLeqKPieces(const ChunkSlots& slots, int n, int32_t from, int32_t to, bool measuring);
  template <int N> void RunLeqKPiece(const ChunkSlots& slots, int32_t from, int32_t to, bool measuring);
  // A sample's power as the measurement mode weighs n slots.
  static double ScaledPower(double p, int n, int32_t mode)
  {
    if (n > 0 && mode == kMeasureAES17) return 2.0 * p / n;
    if (n > 0 && mode == kMeasureAvg) return p / n;
    return p;
  }
  void UpdatePLR(double integrated, int32_t peakMode);
  void UpdatePSR();
  // PSR and PSR Min from the peak a hop took and the short-term mean as it reads now.
  void SetPSR(double peak);
  double ReadWindowPeak();

  double mSampleRate = 0.0;
  bool mReady = false;

  uint8_t mSelected[kMaxChannels] = {};
  int32_t mEnabled[kMaxChannels] = {};
  int32_t mEnabledCount = 0;
  // Largest current value of the detectors of disabled slots: they keep it while not fed.
  double mIdleTruePeak = 0.0;

  static constexpr int32_t kChunk = TruePeakDetector::kMaxBlock;
  double mSilence[kChunk] = {};
  // Scratch of the block path: each chunk writes what it reads first, so none is cleared.
  double mMeasured[kMaxChannels][kChunk]; // inputs with values the meter cannot take in
  double mBlockSamplePeak[kChunk];
  double mBlockLevel[kChunk]; // with true peak only; the sample peak stands for it otherwise
  double mBlockPower[kChunk];
  double mBlockTruePeak[kMaxChannels][kChunk];
  double mBlockWeighted[kMaxChannels][kChunk];
};
