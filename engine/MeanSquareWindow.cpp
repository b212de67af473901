#include "engine/MeanSquareWindow.h"

#include <algorithm>

void MeanSquareWindow::Init(double ms, double sampleRate)
{
  // The engine bounds ms and the rate; a window is still never shorter than one sample.
  length = std::max<int32_t>(1, static_cast<int32_t>(ms * 0.001 * sampleRate));
  mHopLength = HopLength(sampleRate);
  mRing = ZeroedArray<double>(static_cast<size_t>(length));
  mPosition = 0; // the new ring holds nothing written
  full = 0;
  Reset();
}

void MeanSquareWindow::Reset()
{
  // The ring is written from its start: only what was written since the last reset needs clearing.
  std::fill(mRing.begin(), full ? mRing.end() : mRing.begin() + mPosition, 0.0);
  mPosition = 0;
  mSum = 0.0;
  mMaxSum = 0.0;
  mean = 0.0;
  max = 0.0;
  full = 0;
  tick = 0;
  mHasData = 0;
  mHopCounter = 0;
  mDrift.Restart(0.0);
  mSinceResum = 0;
}

void MeanSquareWindow::Resum()
{
  mSum = SumValues(mRing.data(), mRing.size());
  mDrift.Restart(mSum);
  mSinceResum = 0;
}
