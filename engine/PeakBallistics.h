#pragma once
#include "engine/BlockMax.h"

#include <cmath>
#include <cstdint>

// Per-channel meter ballistics: instant attack, hold, then exponential fall.
class PeakBallistics
{
public:
  void Init(double fallSeconds, double holdSeconds, double sampleRate);
  void Reset();
  void Process(double x)
  {
    heldMaximum = x > heldMaximum ? x : heldMaximum;
    const double a = std::fabs(x);
    followerMaximum = a > followerMaximum ? a : followerMaximum;
    Follow(a);
  }

  // Process of magnitude a without the two running maxima, which TakeMaxima takes for a run.
  void Follow(double a)
  {
    followerState = (followerState - a) * (a > followerState ? followerAttack : followerFall) + a;

    if (a > meterValue) {
      holdCounter = 0;
      phase = 1;
      meterValue = (meterValue - a) * meterAttack + a;
    } else if (phase == 1) {
      if (++holdCounter > holdLength) {
        phase = 4;
        meterValue = (meterValue - a) * meterFall + a;
      }
    } else if (phase == 4) {
      meterValue = (meterValue - a) * meterFall + a;
    }
    if (meterValue < 1e-8) meterValue = 0.0;
  }

  // The maxima Process leaves after a run of magnitudes (never NaN, never negative), at once.
  void TakeMaxima(const double* values, int32_t count)
  {
    heldMaximum = BlockMax(values, count, heldMaximum);
    followerMaximum = BlockMax(values, count, followerMaximum);
  }

  // Each meter over its own run of values, up to four at a time on local copies, so their
  // recursions overlap and stay in registers. Same steps, in the same order, as Process.
  static void ProcessRuns(PeakBallistics* const* meters, const double* const* values, int32_t count,
                          int32_t length)
  {
    int32_t k = 0;
    for (; k + 4 <= count; k += 4) ProcessGroup<4>(meters + k, values + k, length);
    for (; k + 2 <= count; k += 2) ProcessGroup<2>(meters + k, values + k, length);
    for (; k < count; ++k) ProcessGroup<1>(meters + k, values + k, length);
  }

  double followerAttack = 0.0;
  double followerFall = 0.0;
  double followerState = 0.0;
  double followerMaximum = 0.0;
  double meterAttack = 0.0;
  double meterFall = 0.0;
  int32_t holdLength = 0;
  int32_t holdCounter = 0;
  double meterValue = 0.0;
  int32_t phase = 0; // 0 at rest, 1 holding, 4 falling
  double heldMaximum = 0.0;

private:
  template <int G>
  static void ProcessGroup(PeakBallistics* const* meters, const double* const* values, int32_t length)
  {
    PeakBallistics b[G];
    for (int g = 0; g < G; ++g) b[g] = *meters[g];
    for (int32_t s = 0; s < length; ++s)
      for (int g = 0; g < G; ++g) b[g].Process(values[g][s]);
    for (int g = 0; g < G; ++g) *meters[g] = b[g];
  }
};
