/*
 * Measures loudness and peaks for one instance. Init sets the gates and window lengths, builds the
 * parts through InitParts and ends with Reset; until Init succeeds every feed returns at once.
 * Samples arrive per sample through ProcessPeaks and ProcessLoudness, or per block through
 * ProcessBlock, which cuts each block into chunks and then into pieces that end at a window hop.
 * Both paths turn the enabled slots into one power per sample for the momentary and short-term
 * windows. At a hop, OnHop (or FeedPower's Dial branch) feeds the gated integrator, the range
 * histogram, PLR and PSR, which the getters read by gating mode.
 */
#include "engine/LoudnessEngine.h"

#include "engine/BlockMax.h"
#include "engine/LoudnessLevels.h"
#include "engine/MeasuredSample.h"
#include "engine/SampleRateRange.h"

#include <algorithm>
#include <cmath>
#include <new>

LoudnessEngine::LoudnessEngine() = default;

bool LoudnessEngine::Init(double sampleRate, double shortTermMs, double momentaryMs,
                          int32_t gatingMode, int32_t measurementMode)
{
  // Cleared first so a rejected rate, a NaN length or a failed allocation leaves every feed
  // returning early instead of running on half-built parts.
  mReady = false;
  if (!IsSupportedSampleRate(sampleRate) || std::isnan(shortTermMs) || std::isnan(momentaryMs))
    return false;

  mSampleRate = sampleRate;
  mMeasurementMode = measurementMode;
  mGatingMode = gatingMode;
  switch (gatingMode) {
  case kGatingG8:
    mAbsGate = -70.0;
    mRelGate = -8.0;
    break;
  case kGatingG10:
  case kGatingDial:
    mAbsGate = -70.0;
    mRelGate = -10.0;
    break;
  // Off and any unknown mode put both gates at the level floor.
  default:
    mAbsGate = -144.0;
    mRelGate = -144.0;
    break;
  }
  // Lengths outside the range are clamped, not rejected: 5 ms becomes 10 ms and 120000 ms becomes
  // 60000 ms; only NaN fails above.
  mMomentaryLengthMs = std::clamp(momentaryMs, kMinWindowMs, kMaxWindowMs);
  mShortTermLengthMs = std::clamp(shortTermMs, kMinWindowMs, kMaxWindowMs);

  // Any allocation that throws inside the parts returns false with mReady still false.
  try {
    InitParts(sampleRate);
  } catch (const std::bad_alloc&) {
    return false;
  }
  mReady = true;
  // Reset runs last so the parts start from cleared peaks, windows and ratios whatever an earlier
  // run left.
  Reset();
  return true;
}

void LoudnessEngine::InitParts(double fs)
{
  mMomentary.Init(mMomentaryLengthMs, fs);
  // The second field is 10^(-1/(fs*0.000075)); at 48 kHz that is 10^(-1/3.6), about 0.528.
  mLeqMFollower = PeakFollower{0.0, std::pow(10.0, -1.0 / (fs * 0.000075)), 0.0, 0.0};
  mShortTerm.Init(mShortTermLengthMs, fs);

  // One dialogue block is 100 ms of samples, truncated: 4800 at 48 kHz, 4410 at 44.1 kHz.
  mDialogBlockLength = static_cast<int32_t>(fs * 0.1);
  // Swapping in a fresh vector sizes and zeroes the buffer and drops the old storage; a bad_alloc
  // here is caught in Init.
  std::vector<float>(static_cast<size_t>(mDialogBlockLength), 0.0f).swap(mDialogInput);
  mDialogInputPosition = 0;
  mDialogBlockComplete = false;

  mIntegrator.Init(kStoredHops, mAbsGate, mRelGate);
  // The speech detector is large and slow to prime; only Dial gating ever feeds it.
  if (mGatingMode == kGatingDial)
    mDialogGate.Init(kStoredHops, fs, mDialogBlockLength);
  else
    mDialogGate.Disable();
  // Both ranges keep the 10th to 95th percentile; the dialogue range's -144 relative gate is below
  // -140, so its Add counts every bin over the absolute gate.
  mRange.Init(kStoredHops, -70.0, -20.0, 10.0, 95.0);
  mDialogRange.Init(kStoredHops, -70.0, -144.0, 10.0, 95.0);

  mPLR = -144.0;
  // The peak tracker spans the short-term length in samples: 3000 ms at 48 kHz gives 144000.
  mPeakTracker.Init(static_cast<int32_t>(mShortTermLengthMs * 0.001 * fs));
  // The follower steps twice per 100 ms hop at every rate, so its coefficient is one per step:
  // the one 48 kHz has always had (a coefficient per sample would slow it with the rate).
  const double psrCoefficient = std::pow(10.0, -1.0 / (0.001 * kPsrFollowerRate));
  // With kPsrFollowerRate at 48000 both coefficients are 10^(-1/48), about 0.953 per step.
  mPeakFollower = PeakFollower{psrCoefficient, psrCoefficient, 0.0, 0.0};

  for (auto& d : mTruePeak) d.Init(fs);
  for (auto& b : mBallistics) b.Init(1.0, 3.0, fs);
}

// Returns every running figure to its start without reallocating; the rate, gates and window
// lengths from Init stay.
void LoudnessEngine::Reset()
{
  mCurrentSample = 0.0;
  mSamplePeakMax = 0.0;
  mSamplePeak = 0.0;
  for (auto& d : mTruePeak) d.Reset();
  for (auto& b : mBallistics) b.Reset();
  mIdleTruePeak = 0.0;

  mShortTerm.Reset();
  mMomentary.Reset();

  std::fill(mDialogInput.begin(), mDialogInput.end(), 0.0f);
  mDialogInputPosition = 0;
  mDialogBlockComplete = false;

  mIntegrator.Reset();
  mDialogGate.Reset();
  mRange.Reset();
  mDialogRange.Reset();

  mPLR = -144.0;
  mPSR = 0.0;
  mPSRMin = 0.0;
  // With mPSRStepped false, UpdateRatiosBetweenHops leaves PSR alone until the first hop has taken
  // a peak.
  mPSRPeak = kLevelFloor;
  mPSRStepped = false;
  mPeakTracker.Reset();
  mPeakFollower.Clear();
  mDialogPresence = 0;
  mLeqMFollower.Clear();
}

// Only the interval maxima start again; the running maxima behind PLR and the Max getters carry
// on.
void LoudnessEngine::ClearIntervalPeaks()
{
  mSamplePeak = 0.0;
  for (auto& d : mTruePeak) d.intervalMaximum = 0.0;
}

// Copies the flags so SelectChannels can spot the next change with one memcmp, then lists enabled
// slot indices in ascending order. Disabled slots' detectors stop being fed, so their last current
// value is kept in mIdleTruePeak, which seeds each sample's true peak level.
void LoudnessEngine::RebuildChannelList(const ChannelConfig& config)
{
  std::memcpy(mSelected, config.enable, kMaxChannels);
  mEnabledCount = 0;
  mIdleTruePeak = 0.0;
  for (int i = 0; i < kMaxChannels; ++i) {
    if (config.enable[i])
      mEnabled[mEnabledCount++] = i;
    else
      mIdleTruePeak = std::max(mIdleTruePeak, mTruePeak[i].currentValue);
  }
}

namespace {
inline double Larger(double a, double b) { return a > b ? a : b; }
} // namespace

// With true peak, each enabled detector steps and the largest output, together with the idle
// value, goes to the window peak tracker in dB, while the sample peak figures take the largest
// plain magnitude and the meters follow each detector's current value. Without it, plain
// magnitudes feed all of them.
void LoudnessEngine::ProcessPeaks(Frame input, const ChannelConfig& config, int32_t peakMode)
{
  if (!mReady) return;
  SelectChannels(config);
  std::array<double, kMaxChannels> v;
  // All ten slots are measured, but only the enabled ones are read below.
  for (int i = 0; i < kMaxChannels; ++i) v[i] = MeasuredSample(input[i]);
  double a = 0.0;
  if (peakMode != 0) {
    double t = mIdleTruePeak;
    for (int k = 0; k < mEnabledCount; ++k) {
      const int i = mEnabled[k];
      t = Larger(mTruePeak[i].Process(v[i]), t);
      a = Larger(std::fabs(v[i]), a);
    }
    mPeakTracker.Add(AmplitudeDb(t));
    mCurrentSample = a;
    mSamplePeakMax = Larger(a, mSamplePeakMax);
    mSamplePeak = Larger(a, mSamplePeak);
    for (int k = 0; k < mEnabledCount; ++k) {
      const int i = mEnabled[k];
      mBallistics[i].Process(mTruePeak[i].currentValue);
    }
  } else {
    for (int k = 0; k < mEnabledCount; ++k) a = Larger(std::fabs(v[mEnabled[k]]), a);
    mCurrentSample = a;
    mSamplePeakMax = Larger(a, mSamplePeakMax);
    mSamplePeak = Larger(a, mSamplePeak);
    mPeakTracker.Add(AmplitudeDb(a));
    for (int k = 0; k < mEnabledCount; ++k) {
      const int i = mEnabled[k];
      mBallistics[i].Process(std::fabs(v[i]));
    }
  }
}

void LoudnessEngine::ProcessLoudness(Frame v, const ChannelConfig& config, int32_t peakMode,
                                     bool measuring, double dialogueSample, bool leqM)
{
  if (!mReady) return;
  SelectChannels(config);
  // Sum mode keeps the sum of squares; AES17 doubles the mean and Avg takes the mean. Two slots at
  // 0.5 give 0.5, 0.5 and 0.25. With no slot enabled p stays 0.
  double p = 0.0;
  for (int k = 0; k < mEnabledCount; ++k) {
    const double x = MeasuredSample(v[mEnabled[k]]);
    p += x * x;
  }
  const int n = mEnabledCount;
  if (n > 0) {
    if (mMeasurementMode == kMeasureAES17)
      p = 2.0 * p / n;
    else if (mMeasurementMode == kMeasureAvg)
      p = p / n;
  }
  // Not measuring leaves the windows where they are; the power is dropped.
  if (measuring) FeedPower(p, peakMode, MeasuredSample(dialogueSample), leqM);
}

void LoudnessEngine::FeedPower(double p, int32_t peakMode, double dialogueSample, bool leqM)
{
  // Only called while measuring: every step here is gated by it.
  switch (mGatingMode) {
  case kGatingOff:
  case kGatingG8:
  case kGatingG10:
    mMomentary.Process(p);
    mShortTerm.Process(p);
    OnHop(peakMode, leqM);
    break;

  case kGatingDial:
    mMomentary.Process(p);
    mShortTerm.Process(p);
    // Dial gating fills a 100 ms dialogue buffer sample by sample and hands each full buffer to
    // the dialogue gate along with the current means and the dialogue range.
    mDialogInput[mDialogInputPosition] = static_cast<float>(dialogueSample);
    if (++mDialogInputPosition >= mDialogBlockLength) {
      mDialogInputPosition = 0;
      // True only on the sample that filled the buffer, so each block is processed once.
      mDialogBlockComplete = true;
    } else {
      mDialogBlockComplete = false;
    }
    // The programme integrator is still fed here, without the Leq(M) follower, so the programme
    // figures stay current in Dial mode.
    if (mMomentary.tick) mIntegrator.AddBlock(mMomentary.mean);
    if (mDialogBlockComplete)
      mDialogPresence = mDialogGate.ProcessBlock(mDialogInput.data(), mMomentary.mean,
                                                 mShortTerm.mean, mDialogRange);
    if (mShortTerm.full && mShortTerm.tick) mRange.Add(mShortTerm.mean);
    // PLR follows the dialogue loudness at every sample once the momentary window is full, not
    // just at hops.
    if (mMomentary.full && mDialogGate.HasData()) UpdatePLR(mDialogGate.GetLoudness(true), peakMode);
    if (mShortTerm.tick) UpdatePSR();
    break;

  default:
    break;
  }
}

// Each action checks its own window's tick, so a sample ending only one window's hop does only
// that part. Leq(M) passes the momentary block through its follower before integration; PLR takes
// the integrated loudness rounded to 0.1 once the momentary window is full.
void LoudnessEngine::OnHop(int32_t peakMode, bool leqM)
{
  if (mMomentary.tick) {
    double b = mMomentary.mean;
    if (leqM) b = mLeqMFollower.Process(b);
    mIntegrator.AddBlock(b);
  }
  if (mShortTerm.full && mShortTerm.tick) mRange.Add(mShortTerm.mean);
  if (mMomentary.full && mMomentary.tick) UpdatePLR(Round1(mIntegrator.integratedLoudness), peakMode);
  if (mShortTerm.tick) UpdatePSR();
}

// Meters are copied to locals, take the piece's maxima first, then follow each sample's magnitude
// inside the filter callback. When measuring, the weighted outputs' squares are scaled as
// ScaledPower does and added to run states of both windows, which End commits with the piece
// length. The copies are written back at the end.
template <int N>
void LoudnessEngine::RunLeqKPiece(const ChunkSlots& slots, int32_t from, int32_t to, bool measuring)
{
  PeakBallistics b[N];
  for (int j = 0; j < N; ++j) {
    b[j] = *slots.meters[j];
    b[j].TakeMaxima(slots.meterInput[j] + from, to - from);
  }
  const double* const* meterInput = slots.meterInput;
  if (!measuring) {
    WeightingFilter::RunLeqK<N>(slots.filters, slots.src, slots.weights, from, to, [&](int32_t s, const auto&) {
      for (int j = 0; j < N; ++j) b[j].Follow(std::fabs(meterInput[j][s]));
    });
  } else {
    MeanSquareWindow::RunState m = mMomentary.Begin(), t = mShortTerm.Begin();
    const int32_t mode = mMeasurementMode;
    WeightingFilter::RunLeqK<N>(slots.filters, slots.src, slots.weights, from, to, [&](int32_t s, const auto& r) {
      for (int j = 0; j < N; ++j) b[j].Follow(std::fabs(meterInput[j][s]));
      // The slots' squares added in order; 0 + the first square is the first square itself.
      double p = kweight::Lane(r, 0) * kweight::Lane(r, 0);
      for (int j = 1; j < N; ++j) p += kweight::Lane(r, j) * kweight::Lane(r, j);
      p = ScaledPower(p, N, mode);
      m.Add(p);
      t.Add(p);
    });
    mMomentary.End(m, to - from);
    mShortTerm.End(t, to - from);
  }
  for (int j = 0; j < N; ++j) *slots.meters[j] = b[j];
}

// Any n other than 1 runs the two-slot instance, so callers pass only 1 or 2.
void LoudnessEngine::RunLeqKPieces(const ChunkSlots& slots, int n, int32_t from, int32_t to, bool measuring)
{
  if (n == 1)
    RunLeqKPiece<1>(slots, from, to, measuring);
  else
    RunLeqKPiece<2>(slots, from, to, measuring);
}

// Works in chunks of at most kChunk samples, the most a true peak block takes. Per chunk: the slot
// sources, true peak per sample, the sample peak and level arrays, then filters and meters run
// separately or fused. Measuring, the powers reach the windows one sample at a time under Dial
// gating, otherwise in pieces cut at the next hop of either window.
void LoudnessEngine::ProcessBlock(const double* const* input, int32_t frames, const ChannelConfig& config,
                                  int32_t peakMode, bool measuring, bool leqM, WeightingFilter* filters,
                                  const double* channelWeights)
{
  if (!mReady || frames <= 0) return;
  SelectChannels(config);
  const int n = mEnabledCount;
  const bool dial = mGatingMode == kGatingDial;

  for (int32_t offset = 0; offset < frames; offset += kChunk) {
    const int32_t len = std::min(kChunk, frames - offset);
    // Each slot's filter runs through the block on its own: the same steps in the same order.
    ChunkSlots slots;
    double* weighted[kMaxChannels];
    for (int k = 0; k < n; ++k) {
      const int i = mEnabled[k];
      const double*& src = slots.src[k];
      // A null slot pointer reads mSilence, zeros as long as a chunk.
      src = input[i] ? input[i] + offset : mSilence;
      // A chunk that AllMeasured rejects is copied through CopyMeasured into mMeasured[k] and read
      // from there; otherwise it is read in place.
      if (!AllMeasured(src, len)) {
        CopyMeasured(src, len, mMeasured[k]);
        src = mMeasured[k];
      }
      if (peakMode != 0) mTruePeak[i].ComputeBlock(src, len, mBlockTruePeak[k]);
      weighted[k] = mBlockWeighted[k];
      slots.filters[k] = &filters[i];
      // Without a channel weight the factor 1 changes nothing.
      slots.weights[k] = channelWeights ? channelWeights[i] : 1.0;
      slots.meters[k] = &mBallistics[i];
      // The meters read the true peak array; without true peak the loop below fills it with plain
      // magnitudes.
      slots.meterInput[k] = mBlockTruePeak[k];
    }
    const double* const* src = slots.src;

    // The sample peak and the window peak's magnitude of every sample: these depend on the
    // inputs only. Slot by slot, so each sample still takes its slots in order. Without true
    // peak the meters take the plain sample magnitudes, kept in the same pass.
    std::fill(mBlockSamplePeak, mBlockSamplePeak + len, 0.0);
    for (int k = 0; k < n; ++k) {
      const double* x = src[k];
      double* magnitude = mBlockTruePeak[k];
      if (peakMode == 0)
        for (int32_t s = 0; s < len; ++s) {
          magnitude[s] = std::fabs(x[s]);
          mBlockSamplePeak[s] = Larger(magnitude[s], mBlockSamplePeak[s]);
        }
      else
        for (int32_t s = 0; s < len; ++s) mBlockSamplePeak[s] = Larger(std::fabs(x[s]), mBlockSamplePeak[s]);
    }
    if (peakMode != 0) {
      // The level starts at the idle slots' held value, as the per-sample path's does.
      std::fill(mBlockLevel, mBlockLevel + len, mIdleTruePeak);
      for (int k = 0; k < n; ++k)
        for (int32_t s = 0; s < len; ++s) mBlockLevel[s] = Larger(mBlockTruePeak[k][s], mBlockLevel[s]);
    }

    // One or two slots in Leq(K) outside Dial gating: the filters, the meters and the windows
    // run in one loop per piece, so their recursions overlap instead of following each other.
    // Neither the filters nor the meters are read at a hop. Otherwise each runs through the
    // chunk on its own.
    const bool fused = !dial && (n == 1 || n == 2) && WeightingFilter::AllLeqK(slots.filters, n);
    if (!fused) {
      WeightingFilter::ProcessBlocks(slots.filters, src, weighted, slots.weights, n, len);
      PeakBallistics::ProcessRuns(slots.meters, slots.meterInput, n, len);
    }

    if (!measuring) {
      if (fused) RunLeqKPieces(slots, n, 0, len, false);
      // Filters and meters still run when not measuring; only the windows stand still.
      AcceptChunkPeaks(0, len, true, peakMode);
      continue;
    }

    if (!fused) {
      // The power of each sample, the slots added in order.
      for (int32_t s = 0; s < len; ++s) mBlockPower[s] = 0.0;
      for (int k = 0; k < n; ++k)
        for (int32_t s = 0; s < len; ++s) mBlockPower[s] += mBlockWeighted[k][s] * mBlockWeighted[k][s];
      for (int32_t s = 0; s < len; ++s) mBlockPower[s] = ScaledPower(mBlockPower[s], n, mMeasurementMode);
    }

    if (dial) {
      // Dial gating reads the peaks and windows at every sample.
      for (int32_t s = 0; s < len; ++s) {
        // Only the chunk's last sample sets the tracker's currentLevel.
        AcceptChunkPeaks(s, s + 1, s + 1 == len, peakMode);
        double d = 0.0;
        if (n > 0) {
          // The dialogue sample is the mean of the enabled slots' unweighted measured inputs, or 0
          // with none.
          for (int k = 0; k < n; ++k) d += src[k][s];
          d = d / n;
        }
        FeedPower(mBlockPower[s], peakMode, d, leqM);
      }
      continue;
    }

    // Elsewhere only a hop reads them: the chunk runs in pieces that end where a hop does.
    for (int32_t from = 0; from < len;) {
      // A piece ends at the chunk's end or where either window reaches its hop first: 300 samples
      // to the momentary hop and 4000 to the short-term one cut it at 300.
      const int32_t to = std::min({len, from + mMomentary.SamplesToHop(), from + mShortTerm.SamplesToHop()});
      AcceptChunkPeaks(from, to, to == len, peakMode);
      if (fused)
        RunLeqKPieces(slots, n, from, to, true);
      else
        MeanSquareWindow::AccumulateRuns(mMomentary, mShortTerm, mBlockPower + from, to - from);
      if (mMomentary.tick || mShortTerm.tick) {
        // OnHop reads the means, so both windows settle before it.
        mMomentary.Settle();
        mShortTerm.Settle();
        OnHop(peakMode, leqM);
      }
      from = to;
    }
    // Settled again at the chunk's end so the means are settled before the next chunk or a getter
    // reads them.
    mMomentary.Settle();
    mShortTerm.Settle();
  }
}

// Commits samples [from, to) of the chunk's precomputed peaks: detectors accept their run, the
// tracker takes the levels, the sample peak figures take the run's maximum, and mCurrentSample
// ends at the last sample, as the per-sample path leaves it.
void LoudnessEngine::AcceptChunkPeaks(int32_t from, int32_t to, bool endsChunk, int32_t peakMode)
{
  const int32_t count = to - from;
  // An empty run changes nothing, which also keeps levels[to - 1] in range.
  if (count <= 0) return;
  if (peakMode != 0)
    for (int k = 0; k < mEnabledCount; ++k) mTruePeak[mEnabled[k]].AcceptRun(mBlockTruePeak[k] + from, count);
  const double* levels = peakMode != 0 ? mBlockLevel : mBlockSamplePeak;
  mPeakTracker.AddMagnitudes(levels + from, count);
  // Read back only by a window that has never been fed; kept as the per-sample path leaves it.
  if (endsChunk) mPeakTracker.currentLevel = AmplitudeDb(levels[to - 1]);
  mCurrentSample = mBlockSamplePeak[to - 1];
  // Sample peaks are never NaN.
  const double a = BlockMax(mBlockSamplePeak + from, count, 0.0);
  mSamplePeakMax = Larger(a, mSamplePeakMax);
  mSamplePeak = Larger(a, mSamplePeak);
}

void LoudnessEngine::UpdatePLR(double integrated, int32_t peakMode)
{
  // peakMode 1 reads the true peak maximum, any other value the sample peak maximum, both rounded.
  const double peak = peakMode == 1 ? GetTruePeakMax(true) : GetSamplePeakMax(true);
  // Below -141 PLR is 0; otherwise peak minus integrated, floored at 0: peak -1.0 and integrated
  // -23.0 give 22.0.
  mPLR = integrated < -141.0 ? 0.0 : std::max(peak - integrated, 0.0);
}

double LoudnessEngine::ReadWindowPeak()
{
  const double level = mPeakTracker.GetMaxDb(false);
  // Turns the tracker's dB back into an amplitude on AmplitudeDb's scale; the floor reads as 0.
  return level > -144.0 ? std::exp(level * 0.11512925464970228) : 0.0;
}

void LoudnessEngine::UpdatePSR()
{
  // When the first output clears the amplitude floor the follower steps a second time and PSR
  // takes the dB of that; otherwise it steps once and the peak stays -144.
  const double y = mPeakFollower.Process(ReadWindowPeak());
  double peak = -144.0;
  if (std::fabs(y) > kAmplitudeFloor) {
    const double y2 = mPeakFollower.Process(ReadWindowPeak());
    peak = std::log(y2) * 8.685889638065037;
  }
  mPSRPeak = peak;
  mPSRStepped = true;
  SetPSR(peak);
}

void LoudnessEngine::SetPSR(double peak)
{
  // The short-term level gets its 0.691 offset back: peak -3.0 and L -14.691 give 11.0.
  mPSR = peak - LoudnessLevel(mShortTerm.mean) - 0.691;
  // Until the short-term window is full PSR Min just follows PSR; afterwards it keeps the lowest.
  mPSRMin = mShortTerm.full ? std::min(mPSRMin, mPSR) : mPSR;
}

bool LoudnessEngine::UpdateRatiosBetweenHops(int32_t peakMode)
{
  if (!mReady) return false;
  // Snapshots the three figures to report whether anything changed.
  const double plr = mPLR;
  const double psr = mPSR;
  const double psrMin = mPSRMin;
  // The conditions a hop puts on them; Dial gating takes PLR at every sample already.
  if (mGatingMode != kGatingDial && mMomentary.full)
    UpdatePLR(Round1(mIntegrator.integratedLoudness), peakMode);
  // Uses the last hop's smoothed peak without stepping the follower again.
  if (mPSRStepped) SetPSR(mPSRPeak);
  return mPLR != plr || mPSR != psr || mPSRMin != psrMin;
}

// The round flag is ignored; Dial mode shows the dialogue gate's mean instead of the programme
// integrator.
double LoudnessEngine::GetIntegratedLoudness(bool) const
{
  switch (mGatingMode) {
  case kGatingOff:
  case kGatingG8:
  case kGatingG10:
    return ShownLoudness(mIntegrator.integratedLoudness);
  case kGatingDial:
    return ShownLoudness(LoudnessLevel(mDialogGate.dialogueMean));
  default:
    return -144.0;
  }
}

double LoudnessEngine::GetProgramIntegratedLoudness() const
{
  return ShownLoudness(mIntegrator.integratedLoudness);
}

double LoudnessEngine::GetProgramLoudnessRange() const { return Round1(mRange.LRA); }

double LoudnessEngine::GetMomentary() const { return ShownLoudness(LoudnessLevel(mMomentary.mean)); }
double LoudnessEngine::GetMomentaryMax() const { return ShownLoudness(LoudnessLevel(mMomentary.max)); }
double LoudnessEngine::GetShortTerm() const { return ShownLoudness(LoudnessLevel(mShortTerm.mean)); }
double LoudnessEngine::GetShortTermMax() const { return ShownLoudness(LoudnessLevel(mShortTerm.max)); }

double LoudnessEngine::GetLoudnessRange() const
{
  // Unknown gating modes read 0 here and -144 from the low and high getters.
  if (mGatingMode >= kGatingOff && mGatingMode <= kGatingG10) return Round1(mRange.LRA);
  if (mGatingMode == kGatingDial) return Round1(mDialogRange.LRA);
  return 0.0;
}

double LoudnessEngine::GetRangeLow() const
{
  if (mGatingMode >= kGatingOff && mGatingMode <= kGatingG10) return Round1(mRange.low);
  if (mGatingMode == kGatingDial) return Round1(mDialogRange.low);
  return -144.0;
}

double LoudnessEngine::GetRangeHigh() const
{
  if (mGatingMode >= kGatingOff && mGatingMode <= kGatingG10) return Round1(mRange.high);
  if (mGatingMode == kGatingDial) return Round1(mDialogRange.high);
  return -144.0;
}

double LoudnessEngine::GetDialogRatio() const { return mDialogGate.Ratio(); }

bool LoudnessEngine::HasIntegratedData() const
{
  if (mGatingMode >= kGatingOff && mGatingMode <= kGatingG10) return mIntegrator.HasData();
  if (mGatingMode == kGatingDial) return mDialogGate.HasData();
  return false;
}

bool LoudnessEngine::HasRangeData() const
{
  if (mGatingMode >= kGatingOff && mGatingMode <= kGatingG10) return mRange.HasData();
  if (mGatingMode == kGatingDial) return mDialogRange.HasData();
  return false;
}

double LoudnessEngine::GetSamplePeakMax(bool round) const
{
  const double db = AmplitudeDb(mSamplePeakMax);
  return round ? Round1(db) : db;
}

double LoudnessEngine::GetTruePeak(bool round) const
{
  double m = 0.0;
  // Takes every one of the ten detectors, disabled ones included.
  for (const auto& d : mTruePeak) m = std::max(m, d.intervalMaximum);
  const double db = AmplitudeDb(m);
  return round ? Round1(db) : db;
}

double LoudnessEngine::GetTruePeakMax(bool round) const
{
  double m = 0.0;
  for (const auto& d : mTruePeak) m = std::max(m, d.maximum);
  const double db = AmplitudeDb(m);
  return round ? Round1(db) : db;
}

// Stays in amplitude, not dB.
double LoudnessEngine::MaxChannelTruePeak() const
{
  double m = 0.0;
  for (const auto& d : mTruePeak) m = std::max(m, d.currentValue);
  return m;
}

double LoudnessEngine::GetChannelMeterDb(int channel) const
{
  // Out-of-range channels read the floor rather than index past the array.
  if (channel < 0 || channel >= kMaxChannels) return -144.0;
  return Round1(AmplitudeDb(mBallistics[channel].meterValue));
}

void LoudnessEngine::ResetChannelMax(int channel)
{
  if (channel < 0 || channel >= kMaxChannels) return;
  // Clears only the held maximum; the meter value keeps falling as before.
  mBallistics[channel].heldMaximum = 0.0;
}
