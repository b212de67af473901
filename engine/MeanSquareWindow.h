#pragma once
#include "engine/RunningSum.h"
#include "engine/ZeroedArray.h"

#include <algorithm>
#include <cstdint>

// Moving mean of the power values fed to it, with a 100 ms hop signal.
class MeanSquareWindow
{
public:
  // Sizes the ring for ms at sampleRate and clears everything. Throws std::bad_alloc.
  void Init(double ms, double sampleRate);
  // Samples of one 100 ms hop at the rate.
  static int32_t HopLength(double sampleRate)
  {
    return std::max<int32_t>(1, static_cast<int32_t>(sampleRate * 0.1));
  }
  void Reset();

  void Process(double value)
  {
    RunState r = Begin();
    r.Add(value);
    End(r, 1);
    Settle();
  }

  // Process of a run of values for two windows at once (their recursions overlap), without a
  // division per value: mean and max stay behind until Settle, which the caller runs before
  // anything reads them. Division by the length keeps the order of values, so the largest sum
  // gives the largest mean exactly. Only the last value of a run may end a hop
  // (count <= SamplesToHop() of both).
  static void AccumulateRuns(MeanSquareWindow& a, MeanSquareWindow& b, const double* values, int32_t count)
  {
    RunState ra = a.Begin(), rb = b.Begin();
    for (int32_t i = 0; i < count; ++i) {
      ra.Add(values[i]);
      rb.Add(values[i]);
    }
    a.End(ra, count);
    b.End(rb, count);
  }

  // The state one run changes, held in registers: Begin, Add each value, End with the count.
  // For loops of the caller's own that feed values as they are formed (AccumulateRuns is one);
  // the same rules hold (only a run's last value may end a hop, Settle before reading).
  struct RunState
  {
    double* ring;
    int32_t length;
    int32_t position;
    double sum;
    double top;
    int32_t full;

    void Add(double value)
    {
      const double leaving = ring[position];
      ring[position] = value;
      sum += value;
      sum -= leaving;
      if (sum < 0.0) sum = 0.0; // rounding must never make the window negative
      top = sum > top ? sum : top;
      if (++position >= length) {
        position = 0;
        full = 1;
      }
    }
  };

  RunState Begin() { return RunState{mRing.data(), length, mPosition, mSum, mMaxSum, full}; }

  void End(const RunState& r, int32_t count)
  {
    mPosition = r.position;
    mSum = r.sum;
    mMaxSum = r.top;
    full = r.full;
    if (count <= 0) return;
    mHasData = 1;
    // A far larger value has left: what remains of the sum may be its rounding.
    mSinceResum += count;
    if (mDrift.NeedsResum(mSum, r.top)) Resum();
    mHopCounter += count;
    tick = 0;
    if (mHopCounter >= mHopLength) {
      mHopCounter = 0;
      tick = 1;
      // Rounding drift is bounded to one window. At a hop, so both feeds sum afresh at the
      // same samples.
      if (mSinceResum >= length) Resum();
    }
  }

  void Settle()
  {
    mean = mSum / length;
    const double m = mMaxSum / length;
    if (m > max) max = m;
    mMaxSum = 0.0;
  }

  // Values until the next hop ends, at least 1.
  int32_t SamplesToHop() const { return mHopLength - mHopCounter; }

  double Sum() const { return mSum; }

  int32_t length = 0;
  double mean = 0.0;
  double max = 0.0;
  int32_t full = 0;
  int32_t tick = 0;
  int32_t mHasData = 0;

private:
  void Resum();

  ZeroedArray<double> mRing; // zero where nothing was written since the last reset
  int32_t mPosition = 0;
  double mSum = 0.0;
  double mMaxSum = 0.0; // largest sum since the last Settle
  int32_t mHopCounter = 0;
  int32_t mHopLength = 1;
  SumDriftGuard mDrift;
  int32_t mSinceResum = 0; // values added since the sum was last summed afresh
};
