#include "engine/LookaheadDelay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void LookaheadDelay::Init(int capacity, int fadeLength)
{
  mCapacity = std::max(1, capacity);
  mBuffer.assign(static_cast<size_t>(mCapacity), 0.0);
  mWritePos = 0;
  mTarget = 0;
  mSmoothed = 0.0;
  mFade = std::max(1, fadeLength);
  mK = std::exp(-2.0 * std::numbers::pi / mFade);
  mOneMinusK = 1.0 - mK;
  ResetTaps();
}

void LookaheadDelay::SetTargetLength(int length)
{
  const int target = std::clamp(length, 0, mCapacity);
  if (target != mTarget)
    mSteady = false;
  mTarget = target;
}

void LookaheadDelay::SnapToTarget()
{
  mSmoothed = mTarget;
}

void LookaheadDelay::Clear()
{
  std::fill(mBuffer.begin(), mBuffer.end(), 0.0);
  mWritePos = 0;
  ResetTaps();
}

void LookaheadDelay::ResetTaps()
{
  mSteady = false;
  mA = Tap{};
  mB = Tap{};
  mB.weight = 1.0;
  mPeriodFade = mFade;
  mPeriod = 0;
  mCounter = 0;
  mToggle = 1;
}

double LookaheadDelay::Process(double x)
{
  if (mSteady)
  {
    // Settled on the target with both taps on it: a plain delay until the
    // target moves.
    const double y = ReadAt(mTarget);
    mBuffer[static_cast<size_t>(mWritePos)] = x;
    if (++mWritePos == mCapacity)
      mWritePos = 0;
    return y;
  }

  mSmoothed = mTarget * mOneMinusK + mK * mSmoothed;
  int length = static_cast<int>(mSmoothed);
  if (std::abs(length - mTarget) < 2)
    length = mTarget;
  length = std::clamp(length, 1, mCapacity);

  // Read before write: a length of c delays by exactly c samples.
  const double y = ReadCrossfaded(length);
  mBuffer[static_cast<size_t>(mWritePos)] = x;
  if (++mWritePos == mCapacity)
    mWritePos = 0;
  if (length == mTarget && mA.delay == mTarget && mB.delay == mTarget)
  {
    // Settle as a finished fade, so a later length change starts a clean
    // crossfade at once from the tap in use.
    mSteady = true;
    (mToggle == 1 ? mB : mA).weight = 1.0;
    (mToggle == 1 ? mA : mB).weight = 0.0;
    mCounter = 0;
  }
  return y;
}

double LookaheadDelay::ReadAt(int delay) const
{
  int pos = mWritePos - delay;
  if (pos < 0)
    pos += mCapacity;
  return mBuffer[static_cast<size_t>(pos)];
}

double LookaheadDelay::ReadCrossfaded(int length)
{
  length = std::clamp(length, 1, mCapacity);
  mPeriodFade = mFade;
  if (mCounter == 0)
  {
    mToggle = (mToggle + 1) % 2;
    mPeriod = length;
    mPeriodFade = std::max(1, std::min(length, mFade));
    const double step = 1.0 / mPeriodFade;
    Tap& rising = mToggle == 1 ? mB : mA;
    Tap& falling = mToggle == 1 ? mA : mB;
    rising.delay = length;
    rising.step = step;
    falling.step = -step;
  }
  if (++mCounter >= mPeriod)
    mCounter = 0;

  if (mA.delay >= 0 && mA.delay <= mCapacity)
    mA.value = ReadAt(mA.delay);
  if (mB.delay >= 0 && mB.delay <= mCapacity)
    mB.value = ReadAt(mB.delay);
  else
    mB.value = mA.value;

  // Both taps on one length read the same sample: hand it out untouched, so a
  // steady line is bit-exact instead of a weighted sum of two equal values.
  const double out = mA.delay == mB.delay ? mA.value : mA.value * mA.weight + mB.value * mB.weight;
  mA.weight = std::clamp(mA.weight + mA.step, 0.0, 1.0);
  mB.weight = std::clamp(mB.weight + mB.step, 0.0, 1.0);
  return out;
}
