#include "engine/DialogGate.h"

#include "engine/LoudnessLevels.h"

#include <algorithm>

DialogGate::DialogGate()
{
  momentaryDelay.Init(kDelayCapacity);
  shortTermDelay.Init(kDelayCapacity);
}

void DialogGate::Init(int32_t maxBlocks, double sampleRate, int32_t blockLength)
{
  (void)maxBlocks;
  mSampleRate = sampleRate;
  detectorBlockLength = blockLength;
  // No detector is available, so the gate cannot judge anything: keep it disabled.
  enabled = false;
  windowIndex = 0;
}

void DialogGate::Reset()
{
  if (!enabled) return;
  std::fill(window.begin(), window.end(), 0.0);
  runningSum = 0.0;
  dialogueMean = 0.0;
  windowIndex = 0;
  wrapped = 0;
  blockCount = 0;
  dialogueCount = 0;
}

int32_t DialogGate::DetectBlock(const float* input)
{
  (void)input;
  return -1;
}

int32_t DialogGate::ProcessBlock(const float* input, double momentaryMean, double shortTermMean,
                                 LoudnessRangeHistogram& dialogRange)
{
  if (!enabled || window.empty()) return 0;
  const double m = momentaryDelay.Process(momentaryMean);
  const int32_t r = DetectBlock(input);
  if (r == 1) {
    ++dialogueCount;
    runningSum = std::max(runningSum - (wrapped ? window[windowIndex] : 0.0), 0.0) + m;
    window[windowIndex] = m;
    ++windowIndex;
  }
  ++blockCount;
  const int32_t n = wrapped ? capacity : windowIndex;
  if (n > 0) dialogueMean = runningSum / n;
  if (windowIndex >= capacity) {
    windowIndex = 0;
    wrapped = 1;
  }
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
