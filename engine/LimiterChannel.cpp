#include "engine/LimiterChannel.h"

#include <algorithm>
#include <cmath>

double LimiterChannel::DbToLinear(double db)
{
  // -144 dB and below (and a NaN) are 0; the top is bounded so no setting
  // becomes infinite.
  if (!(db > -144.0))
    return 0.0;
  return std::pow(10.0, std::min(db, 144.0) / 20.0);
}

void LimiterChannel::Init(double sampleRate, int maxLookahead, int minFactor, int factor)
{
  mSampleRate = sampleRate;
  mMaxDelay = std::max(2, maxLookahead * factor);
  mN = std::max(1, std::min(minFactor, factor));
  mInvN = 1.0 / mN;
  mInputGain = mCeiling = mThreshold = 1.0;
  mReleaseCoef = 1.0;
  mPeaks.assign(static_cast<size_t>(mMaxDelay), 0.0);
  mB1.assign(static_cast<size_t>(mMaxDelay / 2), 0.0);
  mB2.assign(static_cast<size_t>(mMaxDelay / 2), 0.0);
  const int fade = static_cast<int>(0.2 * sampleRate);
  mD1.Init(mMaxDelay, fade);
  mD3.Init(mMaxDelay, fade);
  ResetGain();
}

bool LimiterChannel::Configure(double gainDb, double thresholdDb, double ceilingDb, double releaseMs, int lookaheadCount,
                               int factor)
{
  // The buffers hold the maximum delay; a longer request would run past them.
  const long long wanted = 2LL * std::max(lookaheadCount, 1) * std::max(factor, 1);
  const int n = static_cast<int>(std::min<long long>(wanted, mMaxDelay - mMaxDelay % 2));
  mInputGain = DbToLinear(gainDb);
  mThreshold = DbToLinear(thresholdDb);
  mCeiling = DbToLinear(ceilingDb);
  mReleaseMs = releaseMs > 0.001 ? std::min(releaseMs, 1e7) : 0.001;
  mReleaseCoef = std::pow(2.0, -1.0 / (mReleaseMs * mSampleRate / 1000.0));
  mD1.SetTargetLength(std::min(mD1.Capacity(), n - 1));
  mD3.SetTargetLength(std::min(mD3.Capacity(), mMaxDelay - (n - 1)));
  const bool changed = n != mN;
  mN = n;
  mInvN = 1.0 / n;
  if (changed)
    ResetGain();
  return changed;
}

void LimiterChannel::ResetGain()
{
  std::fill(mPeaks.begin(), mPeaks.end(), 0.0);
  std::fill(mB1.begin(), mB1.end(), 0.0);
  std::fill(mB2.begin(), mB2.end(), 0.0);
  mGain = 1.0;
  mHold = 0;
  mReduction = 0.0;
  mWindowMax = 0.0;
  mWritePos = 0;
  mAvgIndex = 0;
  mSum = 0.0;
}

double LimiterChannel::ComputeGain(double p)
{
  const double q = std::fabs(p);
  const int n = mN;

  // Window maximum over the look-ahead; rescan only when the held maximum leaves.
  if (q >= mWindowMax)
  {
    mWindowMax = q;
    mHold = n;
  }
  else if (mHold > 0)
  {
    --mHold;
  }
  else
  {
    double w = std::fabs(mPeaks[0]);
    int m = 0;
    for (int i = 1; i < n; ++i)
    {
      const double a = std::fabs(mPeaks[static_cast<size_t>(i)]);
      if (a > w)
      {
        w = a;
        m = i + 1;
      }
    }
    mWindowMax = w;
    mHold = m >= mWritePos ? m - mWritePos : m - mWritePos + n;
    if (q > mWindowMax)
    {
      mWindowMax = q;
      mHold = n;
    }
  }
  mPeaks[static_cast<size_t>(mWritePos)] = p;
  if (++mWritePos >= n)
    mWritePos = 0;

  // Required reduction with release, then its moving average over n samples.
  const double level = mInputGain * mWindowMax;
  mReduction *= mReleaseCoef;
  if (level > mThreshold && mReduction < (level - mThreshold) / level)
    mReduction = (level - mThreshold) / level;

  const size_t j = static_cast<size_t>(mAvgIndex);
  mSum = mSum + mReduction - mB2[j];
  // The running sum drifts by rounding; once the window holds no reduction it
  // must read exactly zero so unlimited audio stays bit-exact.
  if (mSum < 1e-12)
    mSum = 0.0;
  mB2[j] = mB1[j];
  mB1[j] = mReduction;
  const double g = std::min(1.0, mSum / n);
  if (++mAvgIndex >= n / 2)
    mAvgIndex = 0;

  // A ceiling or threshold of -144 dB or lower is 0: the output is silence
  // rather than 0/0.
  if (mThreshold <= 0.0 || mCeiling <= 0.0)
    mGain = 0.0;
  else
    mGain = mCeiling * mInputGain * (1.0 - g) / mThreshold;
  return mGain;
}
