/*
 * Judges each 100 ms block of detector input as dialogue or not, and keeps the mean of the
 * latency-delayed momentary powers of the dialogue blocks in a circular window of capacity
 * entries. Init must run first: it checks the rate, allocates the detector state and a second
 * block for its primed copy, primes the detector with silence while counting calls, and sizes both
 * loudness delays from that count. ProcessBlock then advances the delays, asks the detector, and
 * on dialogue replaces the oldest window entry, updates the running sum and adds the delayed
 * short-term value to the range histogram. Reset restores the primed detector bytes, and Disable
 * frees the detector and the window.
 */
#include "engine/DialogGate.h"

#include "engine/DialogDetector.h"
#include "engine/LoudnessLevels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

DialogGate::DialogGate()
{
  momentaryDelay.Init(kDelayCapacity);
  shortTermDelay.Init(kDelayCapacity);
}

DialogGate::~DialogGate()
{
  ReleaseDetector();
}

void DialogGate::ReleaseDetector()
{
  if (mDetector)
    DialogDetector::Release(mDetector.get());
  mDetector.reset();
  mPrimedDetector.reset();
  mDetectorSize = 0;
}

void DialogGate::Init(int32_t maxBlocks, double sampleRate, int32_t blockLength)
{
  mSampleRate = sampleRate;
  enabled = true;
  mProblem = nullptr;
  ReleaseDetector();

  // A NaN or infinite rate becomes 0 and fails the rate check; casting it straight to int would be
  // undefined.
  const int rate = std::isfinite(sampleRate) ? static_cast<int>(sampleRate) : 0;
  if ((rate != 32000 && rate != 44100 && rate != 48000) || maxBlocks <= 0 || blockLength <= 0)
  {
    windowIndex = 0;
    enabled = false;
    mProblem = "the speech detector works at 32, 44.1 and 48 kHz only";
    return;
  }

  capacity = maxBlocks;
  window.assign(static_cast<size_t>(maxBlocks), 0.0);
  detectorBlockLength = blockLength;

  const unsigned block = static_cast<unsigned>(blockLength);
  mDetectorSize = DialogDetector::GetStateSize(rate, block);
  try
  {
    if (mDetectorSize > 0)
    {
      // Rounds the byte size up to whole std::max_align_t units so the block is aligned for any
      // type; with a 16-byte std::max_align_t, 1000 bytes take 63 units (1008 bytes).
      const size_t words = (mDetectorSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
      mDetector = std::make_unique<std::max_align_t[]>(words);
      mPrimedDetector = std::make_unique<std::max_align_t[]>(words);
    }
  }
  catch (const std::bad_alloc&)
  {
    ReleaseDetector();
  }
  // After a bad_alloc mDetector is null again, so this one test covers both a failed allocation
  // and a negative return from the detector's Init.
  if (!mDetector || DialogDetector::Init(mDetector.get(), mDetectorSize, rate, block) < 0)
  {
    ReleaseDetector();
    enabled = false;
    windowIndex = 0;
    mProblem = "the speech detector could not be created";
    return;
  }

  // Prime with silence until the first decision; its count of calls is the detector's latency.
  // Bounded: 2.048 s are needed, 3 s are offered.
  const std::vector<float> silence(block, 0.0f);
  // Offers 3 s of calls plus 2; at 48000 Hz with 4800-sample blocks that is 30 + 2 = 32 calls.
  const int32_t limit = static_cast<int32_t>(3 * rate / blockLength) + 2;
  int32_t calls = 0;
  int r = DialogDetector::kUndecided;
  while (r == DialogDetector::kUndecided && calls < limit)
  {
    r = DialogDetector::Process(mDetector.get(), silence.data(), block);
    ++calls;
  }
  if (r == DialogDetector::kUndecided)
  {
    ReleaseDetector();
    enabled = false;
    windowIndex = 0;
    mProblem = "the speech detector did not come to a decision";
    return;
  }
  // Taken after priming, so Reset can return to this state without priming again.
  std::memcpy(mPrimedDetector.get(), mDetector.get(), mDetectorSize);

  // Latency in 100 ms blocks, matched by delaying the loudness values.
  const uint32_t latency =
      (static_cast<uint32_t>(calls) * static_cast<uint32_t>(blockLength)) / (static_cast<uint32_t>(sampleRate) / 10u);
  // The count of priming calls, turned into 100 ms blocks; 21 calls of 4800 samples at 48000 Hz
  // give 100800 / 4800 = 21. The result is capped at kDelayCapacity (128).
  const int32_t length = static_cast<int32_t>(std::min<uint32_t>(kDelayCapacity, latency));
  if (momentaryDelay.length != length)
    momentaryDelay.SetLength(length);
  if (shortTermDelay.length != length)
    shortTermDelay.SetLength(length);

  std::fill(window.begin(), window.end(), 0.0);
  runningSum = 0.0;
  mDrift.Restart(0.0);
  dialogueMean = 0.0;
  windowIndex = 0;
  wrapped = 0;
  blockCount = 0;
  dialogueCount = 0;
}

void DialogGate::Disable()
{
  ReleaseDetector();
  // Swapping with an empty vector frees the capacity, which clear would keep; the empty window
  // then makes ProcessBlock return 0 at once.
  std::vector<double>().swap(window);
  enabled = false;
  mProblem = nullptr;
  capacity = 0;
  windowIndex = 0;
  wrapped = 0;
  runningSum = 0.0;
  dialogueMean = 0.0;
  blockCount = 0;
  dialogueCount = 0;
}

void DialogGate::Reset()
{
  // A disabled gate has no primed copy to restore.
  if (!enabled) return;
  std::fill(window.begin(), window.end(), 0.0);
  runningSum = 0.0;
  mDrift.Restart(0.0);
  dialogueMean = 0.0;
  windowIndex = 0;
  wrapped = 0;
  blockCount = 0;
  dialogueCount = 0;
  // Loudness still in the delays and the detector's look-back belong to the audio before the reset.
  momentaryDelay.Clear();
  shortTermDelay.Clear();
  // Both blocks are allocated and released together, so a live detector always has a primed copy
  // of mDetectorSize bytes.
  if (mDetector)
    std::memcpy(mDetector.get(), mPrimedDetector.get(), mDetectorSize);
}

int32_t DialogGate::DetectBlock(const float* input)
{
  // With no detector the block counts as undecided, which ProcessBlock treats as no dialogue.
  if (!mDetector || detectorBlockLength <= 0)
    return DialogDetector::kUndecided;
  return DialogDetector::Process(mDetector.get(), input, static_cast<unsigned>(detectorBlockLength));
}

int32_t DialogGate::ProcessBlock(const float* input, double momentaryMean, double shortTermMean,
                                 LoudnessRangeHistogram& dialogRange)
{
  if (!enabled || window.empty()) return 0;
  // The delay advances on every block, dialogue or not, so its output stays as many blocks behind
  // as the detector's decision.
  const double m = momentaryDelay.Process(momentaryMean);
  const int32_t r = DetectBlock(input);
  if (r == 1) {
    ++dialogueCount;
    // Once wrapped, the entry at windowIndex is the oldest and leaves the sum before it is
    // overwritten; the clamp keeps rounding from driving the sum below zero.
    runningSum = std::max(runningSum - (wrapped ? window[windowIndex] : 0.0), 0.0) + m;
    window[windowIndex] = m;
    ++windowIndex;
    // After a far louder block has left, or once a window, the blocks are summed afresh.
    if (mDrift.NeedsResum(runningSum, runningSum) || (wrapped && windowIndex >= capacity)) {
      runningSum = SumValues(window.data(), static_cast<size_t>(wrapped ? capacity : windowIndex));
      mDrift.Restart(runningSum);
    }
  }
  ++blockCount;
  const int32_t n = wrapped ? capacity : windowIndex;
  // Before the first wrap only windowIndex entries are filled; dialogue powers 1, 2 and 3 give a
  // mean of 2.
  if (n > 0) dialogueMean = runningSum / n;
  // The wrap comes after the mean, so a window just filled divides by capacity.
  if (windowIndex >= capacity) {
    windowIndex = 0;
    wrapped = 1;
  }
  // Also advanced on every block; only a dialogue block adds the delayed short-term value to the
  // range.
  const double s = shortTermDelay.Process(shortTermMean);
  if (r == 1) {
    dialogRange.Add(s);
    return 1;
  }
  return 0;
}

double DialogGate::GetLoudness(bool round) const
{
  const double l = LoudnessLevel(dialogueMean);
  return round ? Round1(l) : l;
}
