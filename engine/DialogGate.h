#pragma once
#include "engine/LoudnessRangeHistogram.h"
#include "engine/RingDelay.h"
#include "engine/RunningSum.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Dialogue gating of the integrated loudness and the dialogue loudness range: every 100 ms
// block of the detector input is judged, and the blocks judged dialogue enter a one-hour window
// of (latency-compensated) momentary powers.
//
// Init allocates the speech detector (engine/DialogDetector.h), primes it with silence to learn
// its latency and sizes the two delays from it. A detector that cannot be created or primed leaves
// the gate disabled, and Problem() says why.
class DialogGate
{
public:
  static constexpr int32_t kDelayCapacity = 128;

  // Throws std::bad_alloc.
  DialogGate();
  ~DialogGate();
  DialogGate(const DialogGate&) = delete;
  DialogGate& operator=(const DialogGate&) = delete;

  // Sets the gate up for the rate; the gate stays disabled at unsupported rates.
  void Init(int32_t maxBlocks, double sampleRate, int32_t blockLength);
  // No detector and no window: the gate is off and holds no memory (the engine outside Dial gating).
  void Disable();
  // Clears the window and the counts, the delays and the detector (back to its primed state),
  // so nothing measured before the reset reaches the dialogue figures after it.
  void Reset();

  // One complete 100 ms block of detector input. Returns the new dialogue presence (0 or 1).
  int32_t ProcessBlock(const float* input, double momentaryMean, double shortTermMean,
                       LoudnessRangeHistogram& dialogRange);

  // Dialogue mean as a loudness level (L form, no offset added back).
  double GetLoudness(bool round) const;
  // True once any dialogue block is in the window, also after the window has wrapped.
  bool HasData() const { return wrapped != 0 || windowIndex > 0; }
  double Ratio() const { return blockCount > 0 ? static_cast<double>(dialogueCount) / blockCount : 0.0; }
  bool HasDetector() const { return mDetector != nullptr; }
  // Why the gate is disabled at a supported rate; nullptr when it is not.
  const char* Problem() const { return mProblem; }

  double runningSum = 0.0;
  std::vector<double> window;
  int32_t capacity = 0;
  int32_t windowIndex = 0;
  int32_t wrapped = 0;
  double dialogueMean = 0.0;
  int32_t detectorBlockLength = 0;
  bool enabled = false;
  int32_t blockCount = 0;
  int32_t dialogueCount = 0;
  RingDelay momentaryDelay;
  RingDelay shortTermDelay;

private:
  // 1 dialogue, 0 no dialogue, -1 no decision yet.
  int32_t DetectBlock(const float* input);

  void ReleaseDetector();

  double mSampleRate = 0.0;
  // Detector state block and a byte copy of it taken right after priming (the reset state).
  std::unique_ptr<std::max_align_t[]> mDetector;
  std::unique_ptr<std::max_align_t[]> mPrimedDetector;
  std::size_t mDetectorSize = 0;
  const char* mProblem = nullptr;
  SumDriftGuard mDrift;
};
