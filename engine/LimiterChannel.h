#pragma once

#include "engine/LookaheadDelay.h"

#include <vector>

// One channel of the limiter: the gain computer (only the first channel's is
// used, all channels share its gain) and the channel's two delay lines.
class LimiterChannel
{
public:
  void Init(double sampleRate, int maxLookahead, int minFactor, int factor);
  // Returns true when the look-ahead length changed (the gain state was cleared).
  bool Configure(double gainDb, double thresholdDb, double ceilingDb, double releaseMs, int lookaheadCount, int factor);
  // Clears the gain computer; the delay lines keep their contents.
  void ResetGain();

  double ComputeGain(double p);

  LookaheadDelay& Lookahead() { return mD1; }
  LookaheadDelay& Pad() { return mD3; }
  double Gain() const { return mGain; }
  int LookaheadLength() const { return mN; }

private:
  static double DbToLinear(double db);

  std::vector<double> mPeaks;
  int mWritePos = 0;
  double mWindowMax = 0.0;
  int mHold = 0;
  double mReduction = 0.0;
  std::vector<double> mB1;
  std::vector<double> mB2;
  int mAvgIndex = 0;
  double mSum = 0.0;

  int mN = 1;
  double mInvN = 1.0;
  double mInputGain = 1.0;
  double mThreshold = 1.0;
  double mCeiling = 1.0;
  double mReleaseMs = 0.001;
  double mReleaseCoef = 1.0;
  double mGain = 1.0;

  double mSampleRate = 44100.0;
  int mMaxDelay = 0;

  LookaheadDelay mD1;
  LookaheadDelay mD3;
};
