#pragma once
#include <cstdint>
#include <vector>

// Moving mean of the power values fed to it, with a 100 ms hop signal.
class MeanSquareWindow
{
public:
  // Sizes the ring for ms at sampleRate and clears everything. Throws std::bad_alloc.
  void Init(double ms, double sampleRate);
  void Reset();

  void Process(double value)
  {
    const double leaving = mRing[mPosition];
    mRing[mPosition] = value;
    mLeaving = leaving;
    mSum += value;
    mSum -= leaving;
    if (mSum < 0.0) mSum = 0.0; // rounding must never make the window negative
    mean = mSum / length;
    if (mean > max) max = mean;
    mHasData = 1;
    if (++mPosition >= length) {
      mPosition = 0;
      full = 1;
    }
    tick = 0;
    if (++mHopCounter >= mHopLength) {
      mHopCounter = 0;
      tick = 1;
    }
  }

  double Sum() const { return mSum; }

  int32_t length = 0;
  double mean = 0.0;
  double max = 0.0;
  int32_t full = 0;
  int32_t tick = 0;
  int32_t mHasData = 0;

private:
  std::vector<double> mRing;
  int32_t mPosition = 0;
  double mSum = 0.0;
  double mLeaving = 0.0;
  int32_t mHopCounter = 0;
  int32_t mHopLength = 1;
};
